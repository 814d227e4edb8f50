// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The yardstick of the long-run benchmarks: the loading cycle's arithmetic and nothing else,
// written again from the model on plain numbers. Loads and their extremes, the rate update, the
// strain step, the elongation and the stop tests, with the same rounding (every expression in
// long double, rounded to double where the model keeps a value); the fault flags are read once
// per cycle; no chart, contour, text, board read or repaint. It includes nothing of necksim, so
// that its cost is the arithmetic's alone.

#include <array>
#include <cstdint>

namespace necksim::bare {

inline constexpr int Sections = 200;
inline constexpr int TableSize = 2000;

using TSections = std::array<double, Sections + 1>;  // 1-based; entry 0 unused

// What a repeat starts from: the stores, the run scalars and the three stop-test cells, all
// already converted.
struct TBareInputs {
  int SectionCount = 0;
  int ThickestSection = 0, ThinnestSection = 0;
  std::int32_t CurveLength = 0;
  std::array<double, TableSize + 1> Table{};  // 1/s at k * 1e-5; entry 0 is 0
  TSections Stiffness{};                      // kG per 1e-5 of elastic strain
  double LoadingRate = 0;                     // 1/s
  double TimeStep = 0;                        // s
  double TemperatureFactor = 0;
  std::int32_t CycleLimit = 0;
  double NeckRateLimit = 0, ElongationTarget = 0;
};

enum class TBareStop { None, CycleLimit, NeckStrain, ThickStrain, NeckRate, Elongation, Fault };

struct TBareState {
  TSections Load{}, ElasticStrain{}, PlasticStrain{}, StrainRate{};
  double LoadSum = 0, MaxLoad = 0, MinLoad = 0, LoadDeficit = 0, LoadSpread = 0;  // kG
  int MaxLoadSection = 0, MinLoadSection = 0;
  double Elongation = 0;
  std::int32_t Cycle = 0;
  TBareStop Stop = TBareStop::None;
  int Faults = 0;  // the FE_DIVBYZERO | FE_OVERFLOW | FE_INVALID bits of the faulting cycle
};

// The state at the start of a repeat: zero strains, every rate at LoadingRate.
TBareState StartState(const TBareInputs& inputs);

// Runs cycles until a stop test ends the repeat or a cycle raised a fault flag; returns the
// number of cycles run.
std::int64_t RunRepeat(const TBareInputs& inputs, TBareState& state);

}  // namespace necksim::bare
