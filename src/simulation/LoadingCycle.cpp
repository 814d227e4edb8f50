// SPDX-License-Identifier: GPL-3.0-or-later
#include "simulation/LoadingCycle.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "display/Texts.h"
#include "platform/Arithmetic.h"
#include "platform/CommandError.h"
#include "simulation/ContourDisplay.h"
#include "simulation/RelaxationProbe.h"

namespace necksim {

namespace {
template <bool Exact>
void ComputeLoadsOnce(TRunState& run, int N) {
  run.LoadSum = 0;
  for (int k = 1; k <= N; ++k) {
    run.Load[k] = Keep<Exact>(run.ElasticStrain[k] * static_cast<Real>(run.Stiffness[k]) /
                              (1 + static_cast<Real>(run.PlasticStrain[k])));
    run.LoadSum = Keep<Exact>(static_cast<Real>(run.LoadSum) + run.Load[k]);
  }
}

void ComputeLoads(TRunState& run, int N) {
  CheckedLoop([&] { ComputeLoadsOnce<false>(run, N); }, [] {},
              [&] { ComputeLoadsOnce<true>(run, N); });
}

// Strict comparisons: on equal loads the lowest section number wins.
void FindExtremes(TRunState& run, int N) {
  run.MaxLoadSection = run.MinLoadSection = 1;
  run.MaxLoad = run.MinLoad = run.Load[1];
  for (int k = 2; k <= N; ++k) {
    if (run.Load[k] > run.Load[run.MaxLoadSection]) {
      run.MaxLoadSection = k;
      run.MaxLoad = run.Load[k];
    }
    if (run.Load[k] < run.Load[run.MinLoadSection]) {
      run.MinLoadSection = k;
      run.MinLoad = run.Load[k];
    }
  }
}

bool IsPlotCycle(TRunState& run) {
  if (run.PlotInterval == 0) run.PlotInterval = PlotIntervalOf(run.SteadyStrainIndex);
  return CheckedMod(run.Cycle, run.PlotInterval) == 0;
}

double Diameter(const TSpecimenProfile& profile, const TRunState& run, int section) {
  return Store((profile.MinDiameter + 2 * static_cast<Real>(profile.Deviation[section]) / 1000) /
               sqrtl(1 + static_cast<Real>(run.PlasticStrain[section])));
}

// The smallest m in lo..hi + 1 with m >= value.
std::int32_t FirstAtLeast(double value, std::int32_t lo, std::int32_t hi) {
  if (!(value > lo)) return lo;
  if (value > hi) return hi + 1;
  return static_cast<std::int32_t>(std::ceil(value));
}

// A step over the relaxation chart's strain axis where the most and the least loaded sections
// stand. The series is rebuilt every cycle with CurveLength points; it is written as three runs
// of evenly spaced points, which read back as exactly those points.
void DrawStrainMarks(const TRunState& run, std::int32_t curveLength, TSeries& series) {
  const double a = run.ElasticStrain[run.MaxLoadSection];
  const double b = run.ElasticStrain[run.MinLoadSection];
  double low, high, middle, top;
  if (a > b) {
    low = b, high = a, middle = 0.5;
    top = Store(1 + static_cast<Real>(run.LoadSpread) / 20);
  } else {
    low = a, high = b, middle = -0.5;
    top = Store(-1 - static_cast<Real>(run.LoadSpread) / 20);
  }
  if (curveLength < 1) return;
  const std::int32_t first = FirstAtLeast(low, 1, curveLength);
  const std::int32_t second = std::max(first, FirstAtLeast(high, 1, curveLength));
  series.AddPointRun(1, first - 1, 0);
  series.AddPointRun(first, second - first, middle);
  series.AddPointRun(second, curveLength - second + 1, top);
}

bool StopTests(TRunState& run, TProgram& program) {
  const TBoard& board = program.Board;
  run.CycleLimit = board.ReadInteger(Cells::CycleLimit);
  auto stop = [&run](std::string_view message) {
    run.StopMessage = std::string(message);
    return false;
  };
  if (run.CycleLimit <= run.Cycle) return stop(Texts::StopCycleLimit);
  ++run.Cycle;
  const TSpecimenProfile& profile = program.Profile;
  if (WrapSub(program.Curve.CurveLength, 10) <= run.ElasticStrain[profile.ThinnestSection])
    return stop(Texts::StopNeckStrain);
  if (0.5L * run.LoadingRate * run.TimeStep >= run.ElasticStrain[profile.ThickestSection])
    return stop(Texts::StopThickStrain);
  const double neckRateLimit = board.ReadReal(Cells::NeckRateLimit);
  if (static_cast<Real>(neckRateLimit) * run.LoadingRate <= run.StrainRate[profile.ThinnestSection])
    return stop(Texts::StopNeckRate);
  const double elongationTarget = board.ReadReal(Cells::ElongationTarget);
  if (elongationTarget > run.Elongation) return true;
  return stop(Texts::StopElongation);
}
}  // namespace

std::int32_t PlotIntervalOf(std::int32_t steadyStrainIndex) {
  return RoundHalfEven(10000 / static_cast<Real>(steadyStrainIndex));
}

namespace {
template <bool Exact>
void UpdateStrainRatesOnce(TRunState& run, int N) {
  if (run.LoadDeficit > 0) {
    const Real share = N * 0.05L * run.LoadingRate;
    for (int k = 1; k <= N; ++k) {
      run.StrainRate[k] = Keep<Exact>(
          0.95L * run.StrainRate[k] +
          share * ((run.MaxLoad - static_cast<Real>(run.Load[k])) * 1.05L / run.LoadDeficit +
                   (run.MinLoad - static_cast<Real>(run.Load[k])) * 0.05L / run.LoadDeficit));
    }
  } else {
    for (int k = 1; k <= N; ++k)
      run.StrainRate[k] = Keep<Exact>(0.95L * run.StrainRate[k] + 0.05L * run.LoadingRate);
  }
}

template <bool Exact>
void StepSectionsOnce(TSectionArray& elasticStrain, TSectionArray& plasticStrain,
                      const TSectionArray& strainRate, int N, double timeStep,
                      double temperatureFactor, const TRelaxationCurve& curve) {
  for (int k = 1; k <= N; ++k) {
    const double x = elasticStrain[k];
    const std::int64_t i = TruncateIndex<Exact>(x);
    const double f = Keep<Exact>(x - static_cast<Real>(i));
    const double low = curve.Entry(i);
    const double A = Keep<Exact>(low + f * (static_cast<Real>(curve.Entry(i + 1)) - low));
    const double R = Keep<Exact>(static_cast<Real>(A) * x);
    const double G = Keep<Exact>((100000 + static_cast<Real>(x)) * strainRate[k] /
                                 (1 + static_cast<Real>(plasticStrain[k])));
    elasticStrain[k] = Keep<Exact>(
        x + timeStep * (G - temperatureFactor * static_cast<Real>(R) * temperatureFactor));
    plasticStrain[k] = Keep<Exact>(plasticStrain[k] + static_cast<Real>(strainRate[k]) * timeStep);
  }
}

void CopySections(const TSectionArray& from, TSectionArray& to, int N) {
  std::copy(from.begin() + 1, from.begin() + 1 + std::clamp(N, 0, MaxSections), to.begin() + 1);
}
}  // namespace

void UpdateStrainRates(TRunState& run, int N) {
  TSectionArray saved;
  CopySections(run.StrainRate, saved, N);
  CheckedLoop([&] { UpdateStrainRatesOnce<false>(run, N); },
              [&] { CopySections(saved, run.StrainRate, N); },
              [&] { UpdateStrainRatesOnce<true>(run, N); });
}

void StepSections(TSectionArray& elasticStrain, TSectionArray& plasticStrain,
                  const TSectionArray& strainRate, int N, double timeStep, double temperatureFactor,
                  const TRelaxationCurve& curve) {
  TSectionArray savedElastic, savedPlastic;
  CopySections(elasticStrain, savedElastic, N);
  CopySections(plasticStrain, savedPlastic, N);
  CheckedLoop(
      [&] {
        StepSectionsOnce<false>(elasticStrain, plasticStrain, strainRate, N, timeStep,
                                temperatureFactor, curve);
      },
      [&] {
        CopySections(savedElastic, elasticStrain, N);
        CopySections(savedPlastic, plasticStrain, N);
      },
      [&] {
        StepSectionsOnce<true>(elasticStrain, plasticStrain, strainRate, N, timeStep,
                               temperatureFactor, curve);
      });
}

bool RunModelCycle(TRunState& run, TProgram& program) {
  const int N = program.Profile.SectionCount;
  ComputeLoads(run, N);
  FindExtremes(run, N);
  run.LoadDeficit = Store(static_cast<Real>(N) * run.MaxLoad - run.LoadSum);
  run.LoadSpread = Store(static_cast<Real>(run.MaxLoad) - run.MinLoad);
  UpdateStrainRates(run, N);
  StepSections(run.ElasticStrain, run.PlasticStrain, run.StrainRate, N, run.TimeStep,
               run.TemperatureFactor, program.Curve);
  run.Elongation = Store(static_cast<Real>(run.LoadingRate) * run.TimeStep + run.Elongation);
  return StopTests(run, program);
}

bool RunCycle(TRunState& run, TProgram& program, TRepaintHost& host) {
  const TSpecimenProfile& profile = program.Profile;
  const int N = profile.SectionCount;
  ComputeLoads(run, N);
  program.Chart1().ClearSeries(5);
  FindExtremes(run, N);

  if (IsPlotCycle(run)) {
    TChart& chart4 = program.Chart4();
    TSeries& thick = chart4.Series(2 * run.RepeatIndex);
    thick.AddPoint(run.Elongation, Diameter(profile, run, profile.ThickestSection));
    TSeries& thin = chart4.Series(2 * run.RepeatIndex + 1);
    thin.AddPoint(run.Elongation, Diameter(profile, run, profile.ThinnestSection));
  }

  run.LoadDeficit = Store(static_cast<Real>(N) * run.MaxLoad - run.LoadSum);
  run.LoadSpread = Store(static_cast<Real>(run.MaxLoad) - run.MinLoad);

  TChart& chart2 = program.Chart2();
  if (const std::int32_t c = run.Cycle % 250; c != 0) {
    chart2.AddPoint(1, c, run.MaxLoadSection);
    chart2.AddPoint(2, c, run.MinLoadSection);
  } else {
    chart2.ClearSeries(1);
    chart2.ClearSeries(2);
  }

  DrawContour(run, program);

  if (IsPlotCycle(run) || run.Cycle < 500) {
    const double x = run.Elongation < 0.01L ? Store(30 * (run.Elongation - 0.01L))
                                            : Store(run.Elongation - 0.01L);
    program.Chart3().AddPoint(run.RepeatIndex, x, run.MaxLoad);
  }

  DrawStrainMarks(run, program.Curve.CurveLength, program.Chart1().Series(5));

  UpdateStrainRates(run, N);
  StepSections(run.ElasticStrain, run.PlasticStrain, run.StrainRate, N, run.TimeStep,
               run.TemperatureFactor, program.Curve);

  if (run.ProbeEnabled) RunProbeIfDue(run, program);

  {
    TSavedFaults saved;
    host.Repaint({TCommand::Execute, run.RepeatIndex, run.RepeatCount, run.Cycle, run.CycleLimit});
  }

  run.Elongation = Store(static_cast<Real>(run.LoadingRate) * run.TimeStep + run.Elongation);
  if (run.Cycle % 100 == 0)
    program.Image2.TextOut(0, 15,
                           std::string(Texts::ProgressPrefix) + std::to_string(run.Cycle) +
                               std::string(Texts::ProgressSuffix));

  const bool goesOn = StopTests(run, program);
  if (goesOn && host.StopRequested()) throw TCommandError(std::string(Messages::Interrupted));
  return goesOn;
}

}  // namespace necksim
