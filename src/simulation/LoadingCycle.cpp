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
#include "simulation/SectionStep.h"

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
  return Store(SectionDiameter(profile, run.PlasticStrain[section], section));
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

// The stop tests at the end of a cycle, in their order; the later cells are read only when the
// tests before them have passed.
bool StopTests(TRunState& run, const TBoard& board, const TSpecimenProfile& profile,
               std::int32_t curveLength) {
  run.CycleLimit = run.CycleLimitCell.Read(board);
  auto stop = [&run](TStopCode code, std::string_view message) {
    run.StopCode = code;
    run.StopMessage = std::string(message);
    return false;
  };
  if (run.CycleLimit <= run.Cycle) return stop(TStopCode::CycleLimit, Texts::StopCycleLimit);
  ++run.Cycle;
  if (WrapSub(curveLength, 10) <= run.ElasticStrain[profile.ThinnestSection])
    return stop(TStopCode::NeckStrain, Texts::StopNeckStrain);
  if (0.5L * run.LoadingRate * run.TimeStep >= run.ElasticStrain[profile.ThickestSection])
    return stop(TStopCode::SmallStrain, Texts::StopThickStrain);
  const double neckRateLimit = run.NeckRateLimitCell.Read(board);
  if (static_cast<Real>(neckRateLimit) * run.LoadingRate <= run.StrainRate[profile.ThinnestSection])
    return stop(TStopCode::NeckRate, Texts::StopNeckRate);
  const double elongationTarget = run.ElongationTargetCell.Read(board);
  if (elongationTarget > run.Elongation) return true;
  return stop(TStopCode::ElongationTarget, Texts::StopElongation);
}
}  // namespace

Real SectionDiameter(const TSpecimenProfile& profile, double plasticStrain, int section) {
  return (profile.MinDiameter + 2 * static_cast<Real>(profile.Deviation[section]) / 1000) /
         sqrtl(1 + static_cast<Real>(plasticStrain));
}

std::int32_t PlotIntervalOf(std::int32_t steadyStrainIndex) {
  return RoundHalfEven(10000 / static_cast<Real>(steadyStrainIndex));
}

bool RunCycle(TRunState& run, TProgram& program, TRepaintHost& host) {
  const TSpecimenProfile& profile = program.Profile;
  const int N = profile.SectionCount;
  ComputeLoads(run, N);
  program.Chart1().ClearSeries(Chart1Series::StrainMarks);
  FindExtremes(run, N);
  // A quiet comparison: the record's bookkeeping raises no flag of its own.
  if (run.PeakLoadCycle < 0 || std::isgreater(run.MaxLoad, run.PeakLoad)) {
    run.PeakLoad = run.MaxLoad;
    run.PeakLoadCycle = run.Cycle;
  }

  if (IsPlotCycle(run)) {
    TChart& chart4 = program.Chart4();
    TSeries& thick = chart4.Series(Chart4Series::Thickest(run.RepeatIndex));
    thick.AddPoint(run.Elongation, Diameter(profile, run, profile.ThickestSection));
    TSeries& thin = chart4.Series(Chart4Series::Thinnest(run.RepeatIndex));
    thin.AddPoint(run.Elongation, Diameter(profile, run, profile.ThinnestSection));
  }

  run.LoadDeficit = Store(static_cast<Real>(N) * run.MaxLoad - run.LoadSum);
  run.LoadSpread = Store(static_cast<Real>(run.MaxLoad) - run.MinLoad);

  TChart& chart2 = program.Chart2();
  if (const std::int32_t c = run.Cycle % 250; c != 0) {
    chart2.AddPoint(Chart2Series::MaxLoadSection, c, run.MaxLoadSection);
    chart2.AddPoint(Chart2Series::MinLoadSection, c, run.MinLoadSection);
  } else {
    chart2.ClearSeries(Chart2Series::MaxLoadSection);
    chart2.ClearSeries(Chart2Series::MinLoadSection);
  }

  DrawContour(run, profile, chart2);

  if (IsPlotCycle(run) || run.Cycle < 500) {
    const double x = run.Elongation < 0.01L ? Store(30 * (run.Elongation - 0.01L))
                                            : Store(run.Elongation - 0.01L);
    program.Chart3().AddPoint(Chart3Series::LoadCurve(run.RepeatIndex), x, run.MaxLoad);
  }

  DrawStrainMarks(run, program.Curve.CurveLength,
                  program.Chart1().Series(Chart1Series::StrainMarks));

  UpdateStrainRates(run, N);
  StepSections(run.ElasticStrain, run.PlasticStrain, run.StrainRate, N, run.TimeStep,
               run.TemperatureFactor, program.Curve);
  run.NeckPlasticStrain = run.PlasticStrain[profile.ThinnestSection];
  run.NeckStepped = true;

  if (run.ProbeEnabled)
    RunProbeIfDue(run, {program.Profile, program.Curve, program.Board.DecimalSeparator(),
                        program.Chart3(), program.Image2, program.Labels});

  // The cycle as the repaint shows it; the stop tests count it on, the stop request is asked
  // about it (the repeat record's LastCycle when the repeat ends here).
  const TProgress progress{TCommand::Execute, run.RepeatIndex, run.RepeatCount, run.Cycle,
                           run.CycleLimit};
  {
    TSavedFaults saved;
    host.Repaint(progress);
  }

  run.Elongation = Store(static_cast<Real>(run.LoadingRate) * run.TimeStep + run.Elongation);
  if (run.Cycle % 100 == 0)
    program.Image2.TextOut(0, 15,
                           std::string(Texts::ProgressPrefix) + std::to_string(run.Cycle) +
                               std::string(Texts::ProgressSuffix));

  const bool goesOn = StopTests(run, program.Board, profile, program.Curve.CurveLength);
  // A stop request ends the repeat like a stop test; Execute runs no further repeat after it.
  if (goesOn && host.StopRequestedAt(progress)) {
    run.StopMessage = std::string(Texts::StopInterrupted);
    run.StopCode = TStopCode::Interrupted;
    run.Interrupted = true;
    return false;
  }
  return goesOn;
}

}  // namespace necksim
