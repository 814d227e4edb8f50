// SPDX-License-Identifier: GPL-3.0-or-later
// Benchmarks of the three commands and of long runs. Run with:
//   build/bench/necksim_bench --benchmark_counters_tabular=true
// "per_cycle" and "per_probe" counters give the time per loading cycle or per probe.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "MedianRatio.h"
#include "platform/Arithmetic.h"
#include "simulation/Commands.h"
#include "simulation/Execute.h"
#include "simulation/LoadingCycle.h"
#include "simulation/Program.h"
#include "simulation/RunSetUp.h"
#include "yardstick/BareCycle.h"
#include "yardstick/ProductInputs.h"

namespace necksim {
namespace {

using TCells = std::vector<std::pair<std::pair<int, int>, std::string>>;

std::unique_ptr<TProgram> MakeProgram(const TCells& cells, TMode mode = TMode::None) {
  auto program = std::make_unique<TProgram>();
  program->Board.SetDecimalSeparator('.');
  FormActivate(*program);
  for (const auto& [cell, text] : cells) program->Board.SetCell(cell.first, cell.second, text);
  program->Mode = mode;
  return program;
}

void PressOrFail(benchmark::State& state, TProgram& program, TCommand command) {
  if (auto error = Press(program, command)) state.SkipWithError(error->c_str());
}

// The defaults with a cycle limit and nothing else ending the run.
TCells LongRun(std::int64_t cycles, TCells extra = {}) {
  TCells cells = {{{3, 7}, std::to_string(cycles)}, {{1, 7}, "100"}, {{2, 7}, "1e9"}};
  cells.insert(cells.end(), extra.begin(), extra.end());
  return cells;
}

std::int64_t CyclesRun(const TProgram& program) {
  std::int64_t cycles = 0;
  for (const TRepeatRecord& repeat : program.Presses.back().Run->Repeats)
    cycles += repeat.LastCycle + 1;
  return cycles;
}

void BM_CurvePress(benchmark::State& state) {
  auto program = MakeProgram({{{3, 9}, std::to_string(state.range(0))}});
  for (auto _ : state) PressOrFail(state, *program, TCommand::Curve);
}
BENCHMARK(BM_CurvePress)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

// The curve press at epsmax 2000 against 1000, timed in turn within every iteration; "ratio" is
// the median of the per-iteration quotients (linear work gives about 2).
void BM_CurvePressScaling(benchmark::State& state) {
  using TClock = std::chrono::steady_clock;
  auto shorter = MakeProgram({{{3, 9}, "1000"}});
  auto longer = MakeProgram({{{3, 9}, "2000"}});
  std::vector<double> ratios;
  for (auto _ : state) {
    const auto t0 = TClock::now();
    PressOrFail(state, *shorter, TCommand::Curve);
    const auto t1 = TClock::now();
    PressOrFail(state, *longer, TCommand::Curve);
    const auto t2 = TClock::now();
    const std::chrono::duration<double> at1000 = t1 - t0, at2000 = t2 - t1;
    state.SetIterationTime(at2000.count());
    ratios.push_back(at2000.count() / at1000.count());
  }
  SetMedianRatio(state, std::move(ratios));
}
BENCHMARK(BM_CurvePressScaling)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_DefaultSequence(benchmark::State& state) {
  std::int64_t cycles = 0;
  for (auto _ : state) {
    auto program = MakeProgram({});
    for (TCommand command : {TCommand::Heterogeneity, TCommand::Curve, TCommand::Execute})
      PressOrFail(state, *program, command);
    cycles += CyclesRun(*program);
  }
  state.counters["per_cycle"] = benchmark::Counter(
      static_cast<double>(cycles), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DefaultSequence)->Unit(benchmark::kMillisecond);

// The Execute press of a long run, after the profile and the curve: every drawing included.
void RunLong(benchmark::State& state, const TCells& cells, TMode mode = TMode::None) {
  std::int64_t cycles = 0, probes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto program = MakeProgram(cells, mode);
    PressOrFail(state, *program, TCommand::Heterogeneity);
    PressOrFail(state, *program, TCommand::Curve);
    state.ResumeTiming();
    PressOrFail(state, *program, TCommand::Execute);
    state.PauseTiming();
    cycles += CyclesRun(*program);
    probes += static_cast<std::int64_t>(program->Presses.back().Run->Probes.size());
    program.reset();
    state.ResumeTiming();
  }
  state.counters["cycles"] = static_cast<double>(cycles) / static_cast<double>(state.iterations());
  state.counters["per_cycle"] = benchmark::Counter(
      static_cast<double>(cycles), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  if (probes > 0) {
    state.counters["probes"] =
        static_cast<double>(probes) / static_cast<double>(state.iterations());
    state.counters["per_probe"] = benchmark::Counter(
        static_cast<double>(probes), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  }
}

void BM_LongRun(benchmark::State& state) {
  RunLong(state, LongRun(state.range(0)));
}
BENCHMARK(BM_LongRun)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The cycles alone of the same long run, without the set-up: RunCycle with a host that does
// nothing, as in a batch run without a terminal.
void BM_LongRunCycles(benchmark::State& state) {
  std::int64_t cycles = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto program = MakeProgram(LongRun(state.range(0)));
    PressOrFail(state, *program, TCommand::Heterogeneity);
    PressOrFail(state, *program, TCommand::Curve);
    auto run = std::make_unique<TRunState>();
    TFaultScope faults;
    SetUpRun(*run, *program);
    StartRepeat(*run, program->Board, program->Mode, program->Curve, program->Profile,
                program->Chart2());
    TNoRepaint host;
    state.ResumeTiming();
    do {
      ++cycles;
    } while (RunCycle(*run, *program, host));
  }
  state.counters["per_cycle"] = benchmark::Counter(
      static_cast<double>(cycles), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LongRunCycles)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The yardstick: the same long run as the cycle's bare arithmetic on pre-converted numbers
// (bench/yardstick), sharing no code with the product.
struct TBareRun {
  bare::TBareInputs Inputs;
  bare::TBareState Start;
};

std::unique_ptr<TBareRun> PrepareBare(benchmark::State& state, const TCells& cells) {
  auto program = MakeProgram(cells);
  PressOrFail(state, *program, TCommand::Heterogeneity);
  PressOrFail(state, *program, TCommand::Curve);
  auto run = std::make_unique<TRunState>();
  TFaultScope faults;
  SetUpRun(*run, *program);
  StartRepeat(*run, program->Board, program->Mode, program->Curve, program->Profile,
              program->Chart2());
  auto prepared = std::make_unique<TBareRun>();
  prepared->Inputs = bare::InputsOf(*run, *program);
  prepared->Start = bare::StartState(prepared->Inputs);
  return prepared;
}

void BM_LongRunBare(benchmark::State& state) {
  const auto prepared = PrepareBare(state, LongRun(state.range(0)));
  std::int64_t cycles = 0;
  for (auto _ : state) {
    bare::TBareState run = prepared->Start;
    cycles += bare::RunRepeat(prepared->Inputs, run);
    benchmark::DoNotOptimize(run.Elongation);
  }
  state.counters["per_cycle"] = benchmark::Counter(
      static_cast<double>(cycles), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LongRunBare)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The long run's Execute press and the yardstick, timed in turn within every iteration, so that
// load from other processes on the machine falls on both; "ratio" is the median of the
// per-iteration quotients (the reported time is the press's).
void BM_LongRunVsBare(benchmark::State& state) {
  using TClock = std::chrono::steady_clock;
  const TCells cells = LongRun(state.range(0));
  const auto prepared = PrepareBare(state, cells);
  std::vector<double> ratios;
  for (auto _ : state) {
    auto program = MakeProgram(cells);
    PressOrFail(state, *program, TCommand::Heterogeneity);
    PressOrFail(state, *program, TCommand::Curve);
    bare::TBareState run = prepared->Start;
    const auto t0 = TClock::now();
    bare::RunRepeat(prepared->Inputs, run);
    const auto t1 = TClock::now();
    PressOrFail(state, *program, TCommand::Execute);
    const auto t2 = TClock::now();
    benchmark::DoNotOptimize(run.Elongation);
    const std::chrono::duration<double> bareTime = t1 - t0, pressTime = t2 - t1;
    state.SetIterationTime(pressTime.count());
    ratios.push_back(pressTime.count() / bareTime.count());
  }
  SetMedianRatio(state, std::move(ratios));
}
BENCHMARK(BM_LongRunVsBare)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_LargeSpecimen(benchmark::State& state) {
  RunLong(state, LongRun(state.range(0), {{{4, 1}, "199"}, {{3, 9}, "1999"}}));
}
BENCHMARK(BM_LargeSpecimen)->Arg(100000)->Unit(benchmark::kMillisecond);

// A probe every 19 cycles: 73 probes in the default 1400 cycles.
void BM_MeaMode(benchmark::State& state) {
  RunLong(state, {{{2, 5}, "0.00125"}}, TMode::Measure);
}
BENCHMARK(BM_MeaMode)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace necksim
