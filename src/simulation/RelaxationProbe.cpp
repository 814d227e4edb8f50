// SPDX-License-Identifier: GPL-3.0-or-later
#include "simulation/RelaxationProbe.h"

#include <cmath>
#include <string>

#include "display/Texts.h"
#include "platform/Arithmetic.h"
#include "platform/TextConversion.h"
#include "simulation/SectionStep.h"

namespace necksim {

namespace {
// Base levels of the five result curves on Chart3, in 264ths of the reference load.
constexpr int BaseLevelMAverage = 119, BaseLevelMHomogeneous = 152, BaseLevelMLocal = 185,
              BaseLevelE = 85, BaseLevelA = 52;

// Multiplies in extended precision and rounds once at the end; level 66, for example, gives a
// quarter of the reference load.
double Base(const TRunState& run, int level) {
  return Store(static_cast<Real>(level) * run.ReferenceLoad / 264);
}

// Only the three curves that belong to a single probe are cleared. The result curves keep their
// earlier points and receive the scale marks again with every probe.
void Prepare(TRunState& run, const TProbeContext& ctx, int N) {
  TChart& chart3 = ctx.Chart3;
  chart3.ClearSeries(Chart3Series::ProbeLoad);
  chart3.ClearSeries(Chart3Series::ProbeRateProgram);
  chart3.ClearSeries(Chart3Series::Secant);
  // Scale marks at x = -0.3 (the double) and 0, in their fixed order.
  using namespace Chart3Series;
  for (double x : {-0.3, 0.0}) {
    chart3.AddPoint(MeasuredE, x, Base(run, BaseLevelE));
    chart3.AddPoint(MeasuredA, x, Base(run, BaseLevelA));
  }
  for (double x : {-0.3, 0.0}) {
    chart3.AddPoint(MAverage, x, Base(run, BaseLevelMAverage));
    chart3.AddPoint(MHomogeneous, x, Base(run, BaseLevelMHomogeneous));
    chart3.AddPoint(MLocal, x, Base(run, BaseLevelMLocal));
  }
  TProbeState& p = run.Probe;
  // Sections count from 1. Loads need no copy, because each step computes them afresh from the
  // strains.
  for (int k = 1; k <= N; ++k) {
    p.ProbeStrainRate[k] = run.StrainRate[k];
    p.ProbePlasticStrain[k] = run.PlasticStrain[k];
    p.ProbeElasticStrain[k] = run.ElasticStrain[k];
  }
  // Zero means that no recovery step has been found yet; Step searches only while it holds. Pcp2,
  // Slope2 and Stretch2 are left alone, so they carry over from the probe before.
  p.mk2 = 0;
}

// Samples the probe at fixed steps. Step 1 takes the run's own loads and rates, the state before
// the rate change; step 350 takes the probe's, at the end of the stretch at the multiplied rate.
// Results forms the m values from these two states.
void Capture(TRunState& run, const TSpecimenProfile& profile, int H) {
  TProbeState& p = run.Probe;
  const int thick = profile.ThickestSection, thin = profile.ThinnestSection;
  switch (H) {
    case 1:
      p.StartMaxLoad = run.MaxLoad;
      p.StartLoadThick = run.Load[thick];
      p.StartLoadThin = run.Load[thin];
      p.StartRateThick = run.StrainRate[thick];
      p.StartRateThin = run.StrainRate[thin];
      break;
    case 20:
      p.Slope1 = p.ProbeMaxLoad[20];
      break;
    case 30:
      // Step 30 is the first evaluation point. Load times stretch is the level the load must
      // exceed again after step 350: a load of 100 at elongation 0.2 gives 120.
      p.Pcp1 = p.ProbeMaxLoad[30];
      p.Stretch1 = Store(1 + static_cast<Real>(p.ProbeElongation[30]));
      p.ReferenceTrueLoad = Store(static_cast<Real>(p.Pcp1) * p.Stretch1);
      break;
    case 40:
      // Central difference around step 30, the point of Pcp1: loads of 98 and 102 with a time step
      // of 0.1 give 4 / 2 = 2.
      p.Slope1 = Store((static_cast<Real>(p.ProbeMaxLoad[40]) - p.ProbeMaxLoad[20]) /
                       (20 * static_cast<Real>(run.TimeStep)));
      break;
    case 350:
      p.EndMaxLoad = p.ProbeMaxLoad[350];
      p.EndLoadThick = p.ProbeLoad[thick];
      p.EndLoadThin = p.ProbeLoad[thin];
      p.EndRateThick = p.ProbeStrainRate[thick];
      p.EndRateThin = p.ProbeStrainRate[thin];
      break;
    default:
      break;
  }
}

template <bool Exact>
void ProbeLoadsOnce(TProbeState& p, const TRunState& run, int N) {
  // Reset inside the function, so that a repeated pass does not add to the sum of the first.
  p.ProbeLoadSum = 0;
  for (int k = 1; k <= N; ++k) {
    p.ProbeLoad[k] = Keep<Exact>(p.ProbeElasticStrain[k] * static_cast<Real>(run.Stiffness[k]) /
                                 (1 + static_cast<Real>(p.ProbePlasticStrain[k])));
    p.ProbeLoadSum = Keep<Exact>(static_cast<Real>(p.ProbeLoadSum) + p.ProbeLoad[k]);
  }
}

// The probe's own rate relaxation (weights 0.6 and 0.4, a single maximum term), unlike the cycle's.
template <bool Exact>
void ProbeRatesOnce(TProbeState& p, int N, int H) {
  // The deficit is the sum of all distances from the maximum, so the targets average to ProbeRate.
  // Loads of 100 and 90 give a deficit of 10 and targets of 0 and 2 * ProbeRate. Equal loads leave
  // a deficit of 0, which must not be divided by; every section then tends to ProbeRate.
  if (p.ProbeLoadDeficit > 0) {
    for (int k = 1; k <= N; ++k)
      p.ProbeStrainRate[k] = Keep<Exact>(
          0.6L * p.ProbeStrainRate[k] +
          0.4L * p.ProbeRate * N * (static_cast<Real>(p.ProbeMaxLoad[H]) - p.ProbeLoad[k]) /
              p.ProbeLoadDeficit);
  } else {
    for (int k = 1; k <= N; ++k)
      p.ProbeStrainRate[k] = Keep<Exact>(0.6L * p.ProbeStrainRate[k] + 0.4L * p.ProbeRate);
  }
}

// One probe step: loads from the present strains, then their maximum and deficit, then the rates,
// then the strains for the next step. The order matters, since the rates use this step's loads and
// the load stored under H belongs to the strains before they advance.
void Step(TRunState& run, const TProbeContext& ctx, int N, int H) {
  TProbeState& p = run.Probe;
  const double V = run.LoadingRate;
  // Nothing has to be restored between the passes, because the loads depend only on strains and
  // stiffness, which the loop does not change.
  CheckedLoop([&] { ProbeLoadsOnce<false>(p, run, N); }, [] {},
              [&] { ProbeLoadsOnce<true>(p, run, N); });
  // Section 1 is read without a test, so N must be at least 1.
  double max = p.ProbeLoad[1];
  for (int k = 2; k <= N; ++k)
    if (p.ProbeLoad[k] > max) max = p.ProbeLoad[k];
  p.ProbeMaxLoad[H] = max;
  p.ProbeLoadDeficit = Store(static_cast<Real>(N) * p.ProbeMaxLoad[H] - p.ProbeLoadSum);

  // Steps 1..350 and 500 run at RateMultiplier times the loading rate (at 350 the fraction is
  // exactly 0.7), steps 351..499 at the loading rate.
  const Real fraction = static_cast<Real>(H) / 500 - truncl(static_cast<Real>(H) / 500);
  p.ProbeRate = fraction <= 0.7L ? Store(static_cast<Real>(run.RateMultiplier) * V) : V;

  // The rate loop overwrites its own input, so a second pass must start from this copy or the
  // weights would be applied twice.
  TSectionArray saved = p.ProbeStrainRate;
  CheckedLoop([&] { ProbeRatesOnce<false>(p, N, H); }, [&] { p.ProbeStrainRate = saved; },
              [&] { ProbeRatesOnce<true>(p, N, H); });

  StepSections(p.ProbeElasticStrain, p.ProbePlasticStrain, p.ProbeStrainRate, N, run.TimeStep,
               run.TemperatureFactor, ctx.Curve);

  // Entry H is the elongation at the start of step H. Entry 1 must be in place before entry 2 is
  // formed from it; the test below keeps the last step from writing past ProbeSteps.
  p.ProbeElongation[1] = run.Elongation;
  if (H < ProbeSteps)
    p.ProbeElongation[H + 1] =
        Store(p.ProbeElongation[H] + static_cast<Real>(p.ProbeRate) * run.TimeStep);

  TChart& chart3 = ctx.Chart3;
  // Squeezes the probe into a strip left of the current elongation: step 350 lies 0.07 before it,
  // step 500 lies 0.01 before it.
  const double x = Store(run.Elongation - 0.21L + static_cast<Real>(H) / 2500);
  chart3.AddPoint(Chart3Series::ProbeLoad, x, p.ProbeMaxLoad[H]);
  chart3.AddPoint(Chart3Series::ProbeRateProgram, Store(run.Elongation - 0.21L), run.MaxLoad);
  // At the loading rate the arctangent is 0 and the point lies at MaxLoad. At a tenth of that rate
  // it is atan(9), about 1.46, which puts the point near 0.78 MaxLoad.
  chart3.AddPoint(Chart3Series::ProbeRateProgram, x,
                  Store(run.MaxLoad - 0.15L * run.MaxLoad *
                                          atanl(10 * (1 - static_cast<Real>(p.ProbeRate) / V))));

  Capture(run, ctx.Profile, H);

  // Takes the first step after 350 at which load times stretch exceeds the level of step 30; the
  // test for 0 keeps later steps from replacing it. If none does, mk2 stays 0.
  if (H > 350 && p.mk2 == 0 &&
      (1 + static_cast<Real>(p.ProbeElongation[H])) * p.ProbeMaxLoad[H] > p.ReferenceTrueLoad) {
    p.mk2 = H;
    p.Stretch2 = Store(1 + static_cast<Real>(p.ProbeElongation[H]));
  }
}

std::string Text(std::string_view prefix, double value, int precision, int decimals,
                 char separator) {
  return std::string(prefix) + FormatFixed(value, precision, decimals, separator);
}

// Evaluates the finished probe and shows it on the labels, Chart3 and the notice board. A value
// whose guard fails is not recomputed, so the one already in the probe state is shown and recorded
// again.
void Results(TRunState& run, const TProbeContext& ctx, std::int64_t probePeriod) {
  TProbeState& p = run.Probe;
  const char sep = ctx.DecimalSeparator;
  const Real V = run.LoadingRate;
  const Real RM = run.RateMultiplier;
  const Real halfD = static_cast<Real>(ctx.Profile.MinDiameter) / 2;

  ctx.NoticeBoard.TextOut(10, 150, Text(Texts::ProbeMk2, p.mk2, 5, 0, sep));

  if (p.mk2 != 0) {
    const Real S1 = p.Stretch1, S2 = p.Stretch2, P1 = p.Pcp1, P2 = p.Pcp2;
    // With F = halfD^2 * 3.14, point 1 gives A = F E RM V / (P1 S1^2) - Slope1 / P1 - RM V / S1,
    // and point 2 the same with its own values and no RM. Equating the two and solving for E gives
    // this quotient; A then follows from point 1, so E must be computed first.
    p.MeasuredE = Store((p.Slope2 / P2 - p.Slope1 / P1 + V * (1 / S2 - RM / S1)) /
                        ((1 / (S2 * S2 * P2) - RM / (S1 * S1 * P1)) * (halfD * halfD) * 3.14L * V));
    p.MeasuredA = Store(halfD * halfD * 3.14L * p.MeasuredE * RM * V / (P1 * (S1 * S1)) -
                        p.Slope1 / P1 - RM * V / S1);
  }
  // The guard keeps the logarithm's argument positive. A load falling from 100 to 90 at RM = 0.1
  // gives ln(1.111) / ln(10), about 0.046.
  if (static_cast<Real>(p.StartMaxLoad) / p.EndMaxLoad > 0)
    p.MAverage = Store(logl(static_cast<Real>(p.StartMaxLoad) / p.EndMaxLoad) / logl(1 / RM));
  // The 1 added to the rate ratio keeps the divisor's logarithm above 0 for every positive ratio.
  if (static_cast<Real>(p.StartLoadThick) / p.EndLoadThick > 0 &&
      static_cast<Real>(p.StartRateThick) / p.EndRateThick > 0)
    p.MHomogeneous = Store(logl(static_cast<Real>(p.StartLoadThick) / p.EndLoadThick) /
                           logl(static_cast<Real>(p.StartRateThick) / p.EndRateThick + 1));
  if (static_cast<Real>(p.StartLoadThin) / p.EndLoadThin > 0 &&
      static_cast<Real>(p.StartRateThin) / p.EndRateThin > 0)
    p.MLocal = Store(logl(static_cast<Real>(p.StartLoadThin) / p.EndLoadThin) /
                     logl(static_cast<Real>(p.StartRateThin) / p.EndRateThin + 1));

  // The guards' ratios are not stored: a fault in one surfaces here at the latest.
  CheckFaults();
  // Holds only at the first due cycle: with a period of 40 the labels are set at Cycle 39 and left
  // alone at 79.
  if (static_cast<std::int64_t>(run.Cycle) + 1 == probePeriod) {
    ctx.Labels.Set(0, Text(Texts::Label1Prefix, p.MLocal, 4, 2, sep));
    ctx.Labels.Set(1, Text(Texts::Label2Prefix, p.MHomogeneous, 4, 2, sep));
    ctx.Labels.Set(2, Text(Texts::Label3Prefix, p.MAverage, 4, 2, sep));
    ctx.Labels.Set(3, Text(Texts::Label4Prefix, p.MeasuredE, 6, 0, sep));
    ctx.Labels.Set(4, Text(Texts::Label5Prefix, p.MeasuredA, 5, 1, sep));
  }

  TChart& chart3 = ctx.Chart3;
  const Real RL = run.ReferenceLoad;
  const double x = run.Elongation;
  using namespace Chart3Series;
  // Each curve is its base level plus a scaled value. The arctangent holds the next two within
  // about 0.39 of the reference load from their bases, however large m becomes.
  chart3.AddPoint(MAverage, x, Store(BaseLevelMAverage * RL / 264 + RL / 4 * p.MAverage));
  chart3.AddPoint(MHomogeneous, x,
                  Store(BaseLevelMHomogeneous * RL / 264 + RL / 4 * atanl(p.MHomogeneous)));
  chart3.AddPoint(MLocal, x, Store(BaseLevelMLocal * RL / 264 + RL / 4 * atanl(p.MLocal)));
  chart3.AddPoint(MeasuredE, x, Store(BaseLevelE * RL / 264 + RL * p.MeasuredE / 70000));
  chart3.AddPoint(MeasuredA, x, Store(BaseLevelA * RL / 264 + RL * p.MeasuredA / 800));

  // The offset 0.012 is 30 / 2500, the place of step 30 on the probe's strip, so the line joins
  // the two evaluation points.
  chart3.AddPoint(Secant, Store(run.Elongation - 0.21L + 0.012L), p.Pcp1);
  chart3.AddPoint(Secant, Store(run.Elongation - 0.21L + static_cast<Real>(p.mk2) / 2500), p.Pcp2);

  ctx.NoticeBoard.TextOut(10, 45, Text(Texts::ProbeE, p.MeasuredE, 7, 1, sep));
  ctx.NoticeBoard.TextOut(10, 60, Text(Texts::ProbeA, p.MeasuredA, 7, 1, sep));
  ctx.NoticeBoard.TextOut(10, 75, Text(Texts::ProbeMLocal, p.MLocal, 5, 3, sep));
  ctx.NoticeBoard.TextOut(10, 90, Text(Texts::ProbeMHomogeneous, p.MHomogeneous, 5, 3, sep));
  ctx.NoticeBoard.TextOut(10, 105, Text(Texts::ProbeMAverage, p.MAverage, 5, 3, sep));
  ctx.NoticeBoard.TextOut(10, 120, Text(Texts::ProbePcp1, p.Pcp1, 5, 1, sep));
  ctx.NoticeBoard.TextOut(10, 135, Text(Texts::ProbePcp2, p.Pcp2, 5, 1, sep));
}
}  // namespace

// Without a recovery step E and A are not recomputed either (see Results): their inputs are
// undefined.
void RecoveryPoint(TProbeState& p, double timeStep) {
  if (p.mk2 == 0) return;
  const Real step = timeStep;
  p.Pcp2 = p.ProbeMaxLoad[p.mk2];
  // For mk2 = 400 the difference spans steps 390 to 410, 20 time steps; for mk2 = 495 it spans 485
  // to 500, and 500 + 10 - 495 = 15.
  if (p.mk2 <= ProbeSteps - 10)
    p.Slope2 = Store((static_cast<Real>(p.ProbeMaxLoad[p.mk2 + 10]) - p.ProbeMaxLoad[p.mk2 - 10]) /
                     (20 * step));
  else
    p.Slope2 = Store((static_cast<Real>(p.ProbeMaxLoad[ProbeSteps]) - p.ProbeMaxLoad[p.mk2 - 10]) /
                     ((ProbeSteps + 10 - p.mk2) * step));
}

std::int64_t ProbePeriodOf(const TRunState& run) {
  // A MeasureStep of 0.01 with a time step of 0.1 and a rate of 0.001 gives 100 cycles.
  return RoundHalfEven64(static_cast<Real>(run.MeasureStep) /
                         (static_cast<Real>(run.TimeStep) * run.LoadingRate));
}

void RunProbeIfDue(TRunState& run, const TProbeContext& ctx) {
  const std::int64_t probePeriod = ProbePeriodOf(run);
  if (CheckedMod(static_cast<std::int64_t>(run.Cycle) + 1, probePeriod) != 0) return;

  const int N = ctx.Profile.SectionCount;
  Prepare(run, ctx, N);
  for (int H = 1; H <= ProbeSteps; ++H) Step(run, ctx, N, H);
  // Has to wait for the last step, because the slope reads loads up to ten steps after mk2, and
  // has to precede Results, which uses Pcp2 and Slope2.
  RecoveryPoint(run.Probe, run.TimeStep);
  Results(run, ctx, probePeriod);

  const TProbeState& p = run.Probe;
  // An entry with mk2 = 0 holds E, A and Pcp2 that this probe did not determine.
  run.CompletedProbes.push_back({run.Cycle, run.Elongation, p.mk2, p.Pcp1, p.Pcp2, p.MeasuredE,
                                 p.MeasuredA, p.MLocal, p.MHomogeneous, p.MAverage});
}

}  // namespace necksim
