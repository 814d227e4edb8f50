// SPDX-License-Identifier: GPL-3.0-or-later
// A sweep of 64 default points (the default board, heterogeneity 0 to 63 µm) on one thread and on
// every processor this process may use: the parallel time should be at most 1/(0.85 n) of the
// one-thread time plus 50 ms on n physical cores.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "cli/BatchDriver.h"
#include "cli/SweepPlan.h"

namespace necksim {
namespace {

void BM_Sweep64DefaultPoints(benchmark::State& state) {
  const std::string results = (std::filesystem::temp_directory_path() /
                               ("necksim-bench-sweep-" + std::to_string(::getpid()) + ".csv"))
                                  .string();
  const int jobs = state.range(0) == 0 ? AvailableProcessors() : static_cast<int>(state.range(0));
  const std::vector<std::string> arguments = {"--sweep",   "Heterogeneity=0:63:64",
                                              "--press",   "heterogeneity",
                                              "--press",   "curve",
                                              "--press",   "execute",
                                              "--results", results,
                                              "--jobs",    std::to_string(jobs)};
  for (auto _ : state) {
    std::ostringstream out, err;
    if (RunBatch(arguments, out, err) != 0) state.SkipWithError(err.str().c_str());
  }
  std::filesystem::remove(results);
  state.counters["jobs"] = jobs;
  state.counters["points/s"] = benchmark::Counter(64.0 * static_cast<double>(state.iterations()),
                                                  benchmark::Counter::kIsRate);
}
// 0: every processor this process may use.
BENCHMARK(BM_Sweep64DefaultPoints)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace necksim
