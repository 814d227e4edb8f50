// SPDX-License-Identifier: GPL-3.0-or-later
#include "yardstick/BareCycle.h"

#include <cfenv>

namespace necksim::bare {

namespace {
using R = long double;

// Inexact and underflow are left out: ordinary rounding raises inexact, which would end nearly
// every repeat as a fault.
constexpr int FaultBits = FE_DIVBYZERO | FE_OVERFLOW | FE_INVALID;

// Entries outside 0..2000 read as 0, as entry 0 does.
inline double TableAt(const TBareInputs& in, std::int64_t i) {
  // The upper bound is inclusive because Table holds TableSize + 1 entries. Cycle also asks for i
  // + 1, so at i = 2000 the upper neighbour reads 0.
  return i >= 0 && i <= TableSize ? in.Table[static_cast<std::size_t>(i)] : 0.0;
}

// One cycle; false when a stop test ended the repeat.
inline bool Cycle(const TBareInputs& in, TBareState& s) {
  const int N = in.SectionCount;

  s.LoadSum = 0;
  for (int k = 1; k <= N; ++k) {
    s.Load[k] = static_cast<double>(static_cast<R>(s.ElasticStrain[k]) * in.Stiffness[k] /
                                    (1 + static_cast<R>(s.PlasticStrain[k])));
    s.LoadSum = static_cast<double>(static_cast<R>(s.LoadSum) + s.Load[k]);
  }

  // Strict comparisons: the lowest section number wins a tie.
  int hi = 1, lo = 1;
  for (int k = 2; k <= N; ++k) {
    if (s.Load[k] > s.Load[hi]) hi = k;
    if (s.Load[k] < s.Load[lo]) lo = k;
  }
  s.MaxLoadSection = hi, s.MinLoadSection = lo;
  s.MaxLoad = s.Load[hi], s.MinLoad = s.Load[lo];

  // Equals the sum of (MaxLoad - Load[k]), so it is 0 when all loads are equal; loads 10, 8, 6
  // give 3 * 10 - 24 = 6.
  s.LoadDeficit = static_cast<double>(static_cast<R>(N) * s.MaxLoad - s.LoadSum);
  s.LoadSpread = static_cast<double>(static_cast<R>(s.MaxLoad) - s.MinLoad);

  // Guards the divisions by the deficit. With loads 10, 8, 6 the added terms are -0.005, 0.05 and
  // 0.105 times LoadingRate, so the least loaded section gains most.
  if (s.LoadDeficit > 0) {
    const R share = N * 0.05L * in.LoadingRate;
    const R maxLoad = s.MaxLoad, minLoad = s.MinLoad, deficit = s.LoadDeficit;
    for (int k = 1; k <= N; ++k) {
      const R load = s.Load[k];
      s.StrainRate[k] = static_cast<double>(
          0.95L * s.StrainRate[k] +
          share * ((maxLoad - load) * 1.05L / deficit + (minLoad - load) * 0.05L / deficit));
    }
  } else {
    // The first cycle from StartState lands here, since zero strains give zero loads.
    for (int k = 1; k <= N; ++k)
      s.StrainRate[k] = static_cast<double>(0.95L * s.StrainRate[k] + 0.05L * in.LoadingRate);
  }

  const R dt = in.TimeStep, tf = in.TemperatureFactor;
  for (int k = 1; k <= N; ++k) {
    const double x = s.ElasticStrain[k];
    std::int64_t i = 0;
    // Casting a NaN or a value outside the 64-bit range is undefined, so FE_INVALID is raised by
    // hand and the flag test below ends the repeat.
    if (x >= -0x1p63 && x < 0x1p63)
      i = static_cast<std::int64_t>(x);
    else
      std::feraiseexcept(FE_INVALID);
    // Linear interpolation: x = 12.25 gives i = 12, f = 0.25 and a quarter of the step from entry
    // 12 to entry 13.
    const double f = static_cast<double>(x - static_cast<R>(i));
    const double low = TableAt(in, i);
    const double A = static_cast<double>(low + f * (static_cast<R>(TableAt(in, i + 1)) - low));
    const double Rx = static_cast<double>(static_cast<R>(A) * x);
    // Must use the plastic strain from before this step, so PlasticStrain is updated last.
    const double G = static_cast<double>((100000 + static_cast<R>(x)) * s.StrainRate[k] /
                                         (1 + static_cast<R>(s.PlasticStrain[k])));
    s.ElasticStrain[k] = static_cast<double>(x + dt * (G - tf * static_cast<R>(Rx) * tf));
    s.PlasticStrain[k] = static_cast<double>(s.PlasticStrain[k] + s.StrainRate[k] * dt);
  }

  s.Elongation = static_cast<double>(static_cast<R>(in.LoadingRate) * dt + s.Elongation);

  // Tested before the stop tests, so a fault wins over them and leaves Cycle unincremented.
  if (const int raised = std::fetestexcept(FaultBits)) {
    s.Faults = raised;
    s.Stop = TBareStop::Fault;
    return false;
  }

  auto stop = [&s](TBareStop why) {
    s.Stop = why;
    return false;
  };
  // Compared before the increment: from Cycle 0, a limit of 1000 lets 1001 cycles run.
  if (in.CycleLimit <= s.Cycle) return stop(TBareStop::CycleLimit);
  ++s.Cycle;
  if (static_cast<double>(in.CurveLength - 10) <= s.ElasticStrain[in.ThinnestSection])
    return stop(TBareStop::NeckStrain);
  if (0.5L * in.LoadingRate * dt >= s.ElasticStrain[in.ThickestSection])
    return stop(TBareStop::ThickStrain);
  if (static_cast<R>(in.NeckRateLimit) * in.LoadingRate <= s.StrainRate[in.ThinnestSection])
    return stop(TBareStop::NeckRate);
  if (in.ElongationTarget > s.Elongation) return true;
  return stop(TBareStop::Elongation);
}
}  // namespace

TBareState StartState(const TBareInputs& inputs) {
  TBareState state;
  for (int k = 1; k <= inputs.SectionCount; ++k) state.StrainRate[k] = inputs.LoadingRate;
  return state;
}

std::int64_t RunRepeat(const TBareInputs& inputs, TBareState& state) {
  // The flags are sticky; one left by earlier code would end the first cycle as a fault.
  std::feclearexcept(FaultBits);
  // Starts at 1 because the cycle that returns false has run too.
  std::int64_t cycles = 1;
  while (Cycle(inputs, state)) ++cycles;
  return cycles;
}

}  // namespace necksim::bare
