// SPDX-License-Identifier: GPL-3.0-or-later
// The long run pressed in the window (offscreen), against BM_LongRun of the batch driver's core:
// the per-cycle repaint must cost little next to the cycle itself.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "MedianRatio.h"
#include "app/Form1.h"
#include "simulation/Commands.h"
#include "simulation/Program.h"

namespace necksim {
namespace {

QApplication& OffscreenApplication() {
  static int argc = 1;
  static char name[] = "necksim_bench";
  static char* argv[] = {name, nullptr};
  static QApplication* application = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  return *application;
}

void BM_WindowLongRun(benchmark::State& state) {
  OffscreenApplication();
  std::int64_t cycles = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto program = std::make_unique<TProgram>();
    auto window = std::make_unique<TForm1>(*program);
    window->show();
    QApplication::processEvents();  // the first activation fills the board
    program->Board.SetCell(3, 7, std::to_string(state.range(0)));
    program->Board.SetCell(1, 7, "100");
    program->Board.SetCell(2, 7, "1e9");
    window->RunCommand(TCommand::Heterogeneity);
    window->RunCommand(TCommand::Curve);
    state.ResumeTiming();
    window->RunCommand(TCommand::Execute);
    state.PauseTiming();
    if (const auto& error = program->Presses.back().Error) state.SkipWithError(error->c_str());
    cycles += state.range(0) + 1;
    window.reset();
    program.reset();
    state.ResumeTiming();
  }
  state.counters["per_cycle"] = benchmark::Counter(
      static_cast<double>(cycles), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_WindowLongRun)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The window run and the batch run of the same board, timed in turn within every iteration so
// that load from other processes falls on both; "ratio" is the median of the per-iteration
// quotients window / batch (the reported time is the window's). The window's time includes the
// views' sync after the command and the paint it leaves to the event loop, as a user waits for
// them; the window is painted before the press, as a user sees it.
void BM_WindowVsBatch(benchmark::State& state) {
  using TClock = std::chrono::steady_clock;
  OffscreenApplication();
  const std::string cycles = std::to_string(state.range(0));
  auto longRun = [&cycles](TBoard& board) {
    board.SetCell(3, 7, cycles);
    board.SetCell(1, 7, "100");
    board.SetCell(2, 7, "1e9");
  };
  std::vector<double> ratios;
  for (auto _ : state) {
    auto windowProgram = std::make_unique<TProgram>();
    auto window = std::make_unique<TForm1>(*windowProgram);
    window->show();
    QApplication::processEvents();
    longRun(windowProgram->Board);
    window->RunCommand(TCommand::Heterogeneity);
    window->RunCommand(TCommand::Curve);

    auto batchProgram = std::make_unique<TProgram>();
    batchProgram->Board.SetDecimalSeparator(windowProgram->Board.DecimalSeparator());
    FormActivate(*batchProgram);
    longRun(batchProgram->Board);
    for (TCommand command : {TCommand::Heterogeneity, TCommand::Curve})
      if (auto error = Press(*batchProgram, command)) state.SkipWithError(error->c_str());

    QApplication::processEvents();  // the window painted, as a user sees it before the press

    const auto t0 = TClock::now();
    window->RunCommand(TCommand::Execute);
    QApplication::processEvents();  // the paint of what the command left to the event loop
    const auto t1 = TClock::now();
    if (auto error = Press(*batchProgram, TCommand::Execute)) state.SkipWithError(error->c_str());
    const auto t2 = TClock::now();
    if (const auto& error = windowProgram->Presses.back().Error)
      state.SkipWithError(error->c_str());
    const std::chrono::duration<double> windowTime = t1 - t0, batchTime = t2 - t1;
    state.SetIterationTime(windowTime.count());
    ratios.push_back(windowTime.count() / batchTime.count());
  }
  SetMedianRatio(state, std::move(ratios));
}
BENCHMARK(BM_WindowVsBatch)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace necksim
