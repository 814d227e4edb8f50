// SPDX-License-Identifier: GPL-3.0-or-later
#include "simulation/Execute.h"

#include <cmath>
#include <memory>
#include <utility>

#include "platform/Arithmetic.h"
#include "simulation/LoadingCycle.h"
#include "simulation/NeckRateReach.h"
#include "simulation/RunSetUp.h"

namespace necksim {

void StartRepeat(TRunState& run, const TBoard& board, TMode mode, const TRelaxationCurve& curve,
                 const TSpecimenProfile& profile, TChart& chart2) {
  run.LoadingRate = board.ReadReal(Cells::LoadingRate);
  switch (mode) {
    case TMode::RateSeries:
      run.RepeatIndex = WrapAdd(run.RepeatIndex, 1);
      run.RateStepSwitch = 1.0;
      break;
    case TMode::TemperatureSeries:
      run.RepeatIndex = WrapAdd(run.RepeatIndex, 1);
      run.RateStepSwitch = 0;
      run.TemperatureFactor =
          TemperatureFactorOf(run.CurveTemperature, RepeatTemperature(run), run.ActivationEnergy);
      break;
    case TMode::Measure:
      run.ProbeEnabled = true;
      run.RepeatIndex = 1;
      run.RepeatCount = 0;
      break;
    case TMode::None:
      run.RepeatIndex = 1;
      run.RepeatCount = 0;
      break;
  }
  // The logarithm is taken in every mode, also where the exponent is 0.
  run.LoadingRate = Store(expl(logl(static_cast<Real>(run.RateMultiplier)) *
                               (static_cast<Real>(run.RepeatIndex - 1) * run.RateStepSwitch)) *
                          run.LoadingRate);
  run.Elongation = 0;
  run.Cycle = 0;
  run.TimeStep = 0;
  run.PeakLoadCycle = -1;
  run.NeckStepped = false;

  // A cycle is a hundredth of the time the loading alone needs to bring the elastic strain to
  // the first table index whose scaled relaxation reaches the loading rate; 0 when none does.
  // A time step that is not positive (a negative loading rate) does not count as found.
  ScanSteadyStrain(curve, run.LoadingRate, run.TemperatureFactor,
                   [&run](std::int32_t, Real strain) {
                     if (!(run.TimeStep > 0))
                       run.TimeStep = Store(strain / (static_cast<Real>(run.LoadingRate) * 100));
                   });

  for (int index = Chart2Series::MinLoadSection; index <= Chart2Series::InitialContour; ++index)
    chart2.ClearSeries(index);
  InitialiseSections(run, profile);
}

namespace {
void CloseRepeat(const TRunState& run, TMode mode, const TSpecimenProfile& profile,
                 std::int32_t lastCycle, TRepeatRecord& repeat) {
  repeat.RepeatIndex = run.RepeatIndex;
  repeat.LoadingRate = run.LoadingRate;
  repeat.TemperatureFactor = run.TemperatureFactor;
  repeat.TimeStep = run.TimeStep;
  repeat.LastCycle = lastCycle;
  repeat.Elongation = run.Elongation;
  // Values for the record only: rounded without a fault check, and the flags they may raise
  // are dropped, so recording them can neither fault nor change the command.
  TSavedFaults saved;
  repeat.Temperature = mode == TMode::TemperatureSeries
                           ? static_cast<double>(RepeatTemperature(run))
                           : run.BaseTemperature;
  if (run.PeakLoadCycle >= 0) {
    repeat.PeakLoad = run.PeakLoad;
    repeat.PeakLoadCycle = run.PeakLoadCycle;
  }
  if (run.NeckStepped)
    repeat.NeckDiameter = static_cast<double>(
        SectionDiameter(profile, run.NeckPlasticStrain, profile.ThinnestSection));
}
}  // namespace

void Execute(TProgram& program, TRepaintHost& host, std::optional<TRunRecord>& record) {
  // About 60 kB: kept off the stack.
  auto state = std::make_unique<TRunState>();
  TRunState& run = *state;
  SetUpRun(run, program);

  record.emplace();
  record->SteadyStrainIndex = run.SteadyStrainIndex;
  record->ReferenceLoad = run.ReferenceLoad;
  if (run.SteadyStrainIndex != 0) record->PlotInterval = PlotIntervalOf(run.SteadyStrainIndex);
  record->NeckRateWarning = UnreachableNeckRate(program.Board, program.Profile);

  std::int32_t cycleRunning = 0;
  try {
    for (;;) {
      record->Repeats.emplace_back();
      cycleRunning = run.Cycle;
      StartRepeat(run, program.Board, program.Mode, program.Curve, program.Profile,
                  program.Chart2());
      do {
        cycleRunning = run.Cycle;
      } while (RunCycle(run, program, host));
      CloseRepeat(run, program.Mode, program.Profile, cycleRunning, record->Repeats.back());
      record->Repeats.back().StopMessage = run.StopMessage;
      record->Repeats.back().StopCode = run.StopCode;
      program.Image2.TextOut(0, 30, run.StopMessage);
      if (run.Interrupted || run.RepeatIndex >= run.RepeatCount) break;
    }
    record->Probes = std::move(run.CompletedProbes);
  } catch (...) {
    CloseRepeat(run, program.Mode, program.Profile, cycleRunning, record->Repeats.back());
    record->Probes = std::move(run.CompletedProbes);
    throw;
  }
}

}  // namespace necksim
