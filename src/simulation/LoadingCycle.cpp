// SPDX-License-Identifier: GPL-3.0-or-later
#include "simulation/LoadingCycle.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "display/Texts.h"
#include "platform/Arithmetic.h"
#include "platform/CommandError.h"
#include "simulation/ContourDisplay.h"
#include "simulation/CycleEffects.h"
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

template <bool Exact>
double Diameter(const TSpecimenProfile& profile, const TRunState& run, int section) {
  return Keep<Exact>(SectionDiameter(profile, run.PlasticStrain[section], section));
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
template <bool Exact, typename TEffects>
void DrawStrainMarks(const TRunState& run, std::int32_t curveLength, TSeries& series,
                     TEffects& effects) {
  const double a = run.ElasticStrain[run.MaxLoadSection];
  const double b = run.ElasticStrain[run.MinLoadSection];
  double low, high, middle, top;
  if (a > b) {
    low = b, high = a, middle = 0.5;
    top = Keep<Exact>(1 + static_cast<Real>(run.LoadSpread) / 20);
  } else {
    low = a, high = b, middle = -0.5;
    top = Keep<Exact>(-1 - static_cast<Real>(run.LoadSpread) / 20);
  }
  if (curveLength < 1) return;
  const std::int32_t first = FirstAtLeast(low, 1, curveLength);
  const std::int32_t second = std::max(first, FirstAtLeast(high, 1, curveLength));
  effects.AddRun(series, 1, first - 1, 0);
  effects.AddRun(series, first, second - first, middle);
  effects.AddRun(series, second, curveLength - second + 1, top);
}

// The stop tests at the end of a cycle, in their order; the later cells are read only when the
// tests before them have passed.
template <typename TEffects>
bool StopTests(TRunState& run, const TBoard& board, const TSpecimenProfile& profile,
               std::int32_t curveLength, TEffects& effects) {
  run.CycleLimit = run.CycleLimitCell.Read(board);
  auto stop = [&run, &effects](TStopCode code, std::string_view message) {
    effects.Stop(run, code, message);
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

// Raises the injected fault flags before `step` of the cycle they are meant for (tests only).
class TInjection {
 public:
  TInjection(const TCycleChecks& checks, std::int32_t cycle)
      : Checks(checks.InjectCycle == cycle && checks.InjectFlags != 0 ? &checks : nullptr) {}
  void Before(TCycleStep step) const {
    if (Checks && Checks->InjectStep == step) std::feraiseexcept(Checks->InjectFlags);
  }

 private:
  const TCycleChecks* Checks;
};

// The cycle up to the repaint. `Exact`: every kept value checked, as the model's rules say;
// otherwise plain rounding, the strain step into the spare section copies, no probe (the caller
// runs such a cycle only when no probe is due), and the flags left for the caller to read.
template <bool Exact, typename TEffects>
void FrontOfCycle(TRunState& run, TProgram& program, TEffects& effects, const TInjection& inject) {
  const TSpecimenProfile& profile = program.Profile;
  const int N = profile.SectionCount;
  inject.Before(TCycleStep::Loads);
  if constexpr (Exact)
    ComputeLoads(run, N);
  else
    ComputeLoadsOnce<false>(run, N);
  TSeries& strainMarks = program.Chart1().Series(Chart1Series::StrainMarks);
  effects.Clear(strainMarks);
  inject.Before(TCycleStep::Extremes);
  FindExtremes(run, N);
  // A quiet comparison: the record's bookkeeping raises no flag of its own.
  if (run.PeakLoadCycle < 0 || std::isgreater(run.MaxLoad, run.PeakLoad)) {
    run.PeakLoad = run.MaxLoad;
    run.PeakLoadCycle = run.Cycle;
  }

  inject.Before(TCycleStep::Diameters);
  if (IsPlotCycle(run)) {
    TChart& chart4 = program.Chart4();
    TSeries& thick = chart4.Series(Chart4Series::Thickest(run.RepeatIndex));
    effects.Add(thick, run.Elongation, Diameter<Exact>(profile, run, profile.ThickestSection));
    TSeries& thin = chart4.Series(Chart4Series::Thinnest(run.RepeatIndex));
    effects.Add(thin, run.Elongation, Diameter<Exact>(profile, run, profile.ThinnestSection));
  }

  inject.Before(TCycleStep::DeficitSpread);
  run.LoadDeficit = Keep<Exact>(static_cast<Real>(N) * run.MaxLoad - run.LoadSum);
  run.LoadSpread = Keep<Exact>(static_cast<Real>(run.MaxLoad) - run.MinLoad);

  inject.Before(TCycleStep::Chart2Sections);
  TChart& chart2 = program.Chart2();
  if (const std::int32_t c = run.Cycle % 250; c != 0) {
    effects.Add(chart2.Series(Chart2Series::MaxLoadSection), c, run.MaxLoadSection);
    effects.Add(chart2.Series(Chart2Series::MinLoadSection), c, run.MinLoadSection);
  } else {
    effects.Clear(chart2.Series(Chart2Series::MaxLoadSection));
    effects.Clear(chart2.Series(Chart2Series::MinLoadSection));
  }

  inject.Before(TCycleStep::Contour);
  if constexpr (Exact) {
    DrawContour(run, profile, chart2);
  } else {
    const TContourCyclePoints points = UncheckedContourPoints(run, profile);
    effects.Add(chart2.Series(Chart2Series::LoadSpread), points.SpreadX, points.SpreadY);
    TSeries& axis = chart2.Series(Chart2Series::Axis);
    effects.Add(axis, 0, 0);
    effects.Add(axis, points.AxisEndX, 0);
  }

  inject.Before(TCycleStep::LoadPoint);
  if (IsPlotCycle(run) || run.Cycle < 500) {
    const double x = run.Elongation < 0.01L ? Keep<Exact>(30 * (run.Elongation - 0.01L))
                                            : Keep<Exact>(run.Elongation - 0.01L);
    effects.Add(program.Chart3().Series(Chart3Series::LoadCurve(run.RepeatIndex)), x, run.MaxLoad);
  }

  inject.Before(TCycleStep::StrainMarks);
  DrawStrainMarks<Exact>(run, program.Curve.CurveLength, strainMarks, effects);

  inject.Before(TCycleStep::RateUpdate);
  if constexpr (Exact) {
    UpdateStrainRates(run, N);
    inject.Before(TCycleStep::StrainStep);
    StepSections(run.ElasticStrain.Now(), run.PlasticStrain.Now(), run.StrainRate.Now(), N,
                 run.TimeStep, run.TemperatureFactor, program.Curve);
  } else {
    // Both steps in one pass: a fault injected between them is raised before both, which the
    // flag read at the end cannot tell apart; the replay raises it where it belongs.
    inject.Before(TCycleStep::StrainStep);
    UpdateAndStepUnchecked(run, N, run.TimeStep, run.TemperatureFactor, program.Curve);
  }
  run.NeckPlasticStrain = run.PlasticStrain[profile.ThinnestSection];
  run.NeckStepped = true;

  if (run.ProbeEnabled) {
    inject.Before(TCycleStep::Probe);
    if constexpr (Exact)
      RunProbeIfDue(run, {program.Profile, program.Curve, program.Board.DecimalSeparator(),
                          program.Chart3(), program.Image2, program.Labels});
  }
}

// The cycle after the repaint: the elongation, the progress text and the stop tests.
template <bool Exact, typename TEffects>
bool BackOfCycle(TRunState& run, TProgram& program, TEffects& effects, const TInjection& inject) {
  inject.Before(TCycleStep::Elongation);
  run.Elongation = Keep<Exact>(static_cast<Real>(run.LoadingRate) * run.TimeStep + run.Elongation);
  if (run.Cycle % 100 == 0) effects.Progress(program.Image2, run.Cycle);
  inject.Before(TCycleStep::StopTests);
  return StopTests(run, program.Board, program.Profile, program.Curve.CurveLength, effects);
}

// A relaxation probe may run in this cycle: it is due, or whether it is due cannot be told
// without a check (its period is not a finite number in range). Decided from values the cycle
// does not change before the probe, without raising a flag.
bool ProbeMayRun(const TRunState& run) {
  if (!run.ProbeEnabled) return false;
  const double step = run.MeasureStep, dt = run.TimeStep, rate = run.LoadingRate;
  if (!std::isfinite(step) || !std::isfinite(dt) || !std::isfinite(rate)) return true;
  const Real per = static_cast<Real>(dt) * rate;
  if (per == 0) return true;
  // Finite doubles: the extended quotient neither overflows nor is NaN.
  if (!(fabsl(static_cast<Real>(step) / per) < 0x1p62L)) return true;
  const std::int64_t period = ProbePeriodOf(run);
  if (period == 0) return true;
  return CheckedMod(static_cast<std::int64_t>(run.Cycle) + 1, period) == 0;
}

// The fields of the run a cycle changes outside the section copies. The loads need no copy:
// every cycle computes all of them before it reads one.
template <typename TRun>
auto CycleFields(TRun& run) {
  return std::tie(run.PeakLoad, run.PeakLoadCycle, run.PlotInterval, run.NeckPlasticStrain,
                  run.NeckStepped, run.LoadSum, run.MaxLoad, run.MinLoad, run.LoadDeficit,
                  run.LoadSpread, run.MaxLoadSection, run.MinLoadSection, run.Elongation, run.Cycle,
                  run.CycleLimit);
}

// The values of the fields `fields` refers to.
template <typename... T>
std::tuple<std::remove_const_t<T>...> ValuesOf(const std::tuple<T&...>& fields) {
  return fields;
}

// What a cycle changes of the run outside the section copies, and which copies were current.
struct TCycleSnapshot {
  explicit TCycleSnapshot(const TRunState& run)
      : Rate(run.StrainRate.CurrentCopy()),
        Elastic(run.ElasticStrain.CurrentCopy()),
        Plastic(run.PlasticStrain.CurrentCopy()),
        Fields(ValuesOf(CycleFields(run))) {}

  void Restore(TRunState& run) const {
    run.StrainRate.MakeCurrent(Rate);
    run.ElasticStrain.MakeCurrent(Elastic);
    run.PlasticStrain.MakeCurrent(Plastic);
    CycleFields(run) = Fields;
  }

  unsigned Rate, Elastic, Plastic;
  decltype(ValuesOf(CycleFields(std::declval<TRunState&>()))) Fields;
};

// The cycle as the model's rules write it: every kept value checked.
bool ExactCycle(TRunState& run, TProgram& program, TRepaintHost& host, const TProgress& progress,
                const TInjection& inject) {
  TDirectEffects direct;
  FrontOfCycle<true>(run, program, direct, inject);
  if (host.RepaintIsQuiet()) {
    host.Repaint(progress);
  } else {
    TSavedFaults saved;
    host.Repaint(progress);
  }
  return BackOfCycle<true>(run, program, direct, inject);
}

// Runs `part` (a stretch of the cycle with plain rounding, its effects kept in the
// TDeferredEffects it is given) and shows what it kept when it ended without an error and with
// no flag raised. Otherwise the run is put back as it was before `part` and the flags cleared, for
// the caller to run the stretch again store by store; returns whether `part` stood.
template <typename TPart>
bool TryUnchecked(TRunState& run, TPart&& part) {
  const TCycleSnapshot snapshot(run);
  TDeferredEffects deferred;
  bool replay = false;
  try {
    part(deferred);
  } catch (...) {
    replay = true;
  }
  if (!replay && RaisedFaults() == 0) {
    deferred.Apply(run);
    return true;
  }
  deferred.Drop();
  snapshot.Restore(run);
  ClearFaults();
  return false;
}

// The cycle with one flag read at its end, for a host whose repaint shows and changes nothing.
// After a fault (or an error thrown while unchecked values may have been wrong) the cycle is put
// back and run store by store; the repaint, which shows nothing, is not called a second time.
// `committed`: the unchecked cycle stood, so the flags are clear when it returns (series changes
// and texts raise no fault flag on the finite values of a fault-free cycle).
bool QuietCycle(TRunState& run, TProgram& program, TRepaintHost& host, const TProgress& progress,
                const TInjection& inject, bool& committed) {
  bool goesOn = false;
  committed = TryUnchecked(run, [&](TDeferredEffects& deferred) {
    FrontOfCycle<false>(run, program, deferred, inject);
    host.Repaint(progress);
    goesOn = BackOfCycle<false>(run, program, deferred, inject);
  });
  if (committed) return goesOn;
  TDirectEffects direct;
  FrontOfCycle<true>(run, program, direct, inject);
  return BackOfCycle<true>(run, program, direct, inject);
}

// The cycle with a flag read before the repaint, for a host that shows the state: it sees the
// cycle's points exactly when a check at every store would have let them be drawn. The part after
// the repaint keeps one value, and is checked store by store.
bool ShownCycle(TRunState& run, TProgram& program, TRepaintHost& host, const TProgress& progress,
                const TInjection& inject) {
  TDirectEffects direct;
  if (!TryUnchecked(run, [&](TDeferredEffects& deferred) {
        FrontOfCycle<false>(run, program, deferred, inject);
      }))
    FrontOfCycle<true>(run, program, direct, inject);
  {
    TSavedFaults saved;
    host.Repaint(progress);
  }
  return BackOfCycle<true>(run, program, direct, inject);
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
  const TInjection inject(program.CycleChecks, run.Cycle);
  // The cycle as the repaint shows it (nothing before the repaint changes these fields); the stop
  // tests count it on, the stop request is asked about it (the repeat record's LastCycle when the
  // repeat ends here).
  const TProgress progress{TCommand::Execute, run.RepeatIndex, run.RepeatCount, run.Cycle,
                           run.CycleLimit};
  // Store by store: the reference; a cycle that starts with a flag raised (it faults at its first
  // check); every 250th cycle, which clears series (and every 1000th rebuilds the contour); a
  // cycle that may probe.
  const bool clean = run.CycleStartsClean || RaisedFaults() == 0;
  run.CycleStartsClean = false;
  const bool quiet = host.RepaintIsQuiet();
  bool goesOn;
  bool committed = false;
  if (program.CycleChecks.EveryStore || !clean || run.Cycle % 250 == 0 || ProbeMayRun(run))
    goesOn = ExactCycle(run, program, host, progress, inject);
  else if (quiet)
    goesOn = QuietCycle(run, program, host, progress, inject, committed);
  else
    goesOn = ShownCycle(run, program, host, progress, inject);

  // A stop request ends the repeat like a stop test; Execute runs no further repeat after it.
  if (goesOn && host.StopRequestedAt(progress)) {
    run.StopMessage = std::string(Texts::StopInterrupted);
    run.StopCode = TStopCode::Interrupted;
    run.Interrupted = true;
    return false;
  }
  // Only a fault-free unchecked cycle of a quiet host knows the flags clear: an exact cycle may
  // leave one raised after its last check, and another host's stop request may set flags.
  run.CycleStartsClean = goesOn && committed;
  return goesOn;
}

}  // namespace necksim
