// SPDX-License-Identifier: GPL-3.0-or-later
// The long run pressed in the window (offscreen), against BM_LongRun of the batch driver's core:
// the per-cycle repaint must cost little next to the cycle itself.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <memory>
#include <string>

#include "app/Form1.h"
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

}  // namespace
}  // namespace necksim
