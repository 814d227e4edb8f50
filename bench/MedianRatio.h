// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The paired benchmarks time two things in turn within every iteration, so that load from other
// processes on the machine falls on both; their "ratio" counter is the median of the
// per-iteration quotients.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace necksim {

// Sets state.counters["ratio"] to the median of `ratios` (nothing when there are none).
inline void SetMedianRatio(benchmark::State& state, std::vector<double> ratios) {
  if (ratios.empty()) return;
  std::sort(ratios.begin(), ratios.end());
  state.counters["ratio"] = ratios[ratios.size() / 2];
}

}  // namespace necksim
