// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The mode selector's item. The values are the selector's item indices (-1: no item selected),
// which the JSON state also records as `mode`.

#include <optional>
#include <string_view>

namespace necksim {

enum class TMode {
  None = -1,  // a single run
  RateSeries = 0,  // "Повтор с изм.скор-и": repeats at loading rates scaled by RateMultiplier
  TemperatureSeries =
      1,  // "Повтор с изм.тем-ры": repeats at temperatures stepped by TemperatureStep
  Measure = 2,  // "Расчёт m, E и А(eps)": a single run with relaxation probes
};

inline constexpr TMode AllModes[] = {TMode::None, TMode::RateSeries, TMode::TemperatureSeries,
                                     TMode::Measure};

// "none", "rate", "temperature", "mea".
constexpr std::string_view ModeName(TMode mode) {
  switch (mode) {
    case TMode::RateSeries:
      return "rate";
    case TMode::TemperatureSeries:
      return "temperature";
    case TMode::Measure:
      return "mea";
    case TMode::None:
      break;
  }
  return "none";
}

// The mode called `name`, or none for an unknown name.
constexpr std::optional<TMode> ModeFromName(std::string_view name) {
  for (TMode mode : AllModes)
    if (ModeName(mode) == name) return mode;
  return std::nullopt;
}

// The mode of selector item `index` (-1 to 2), or none outside that range.
constexpr std::optional<TMode> ModeFromIndex(int index) {
  for (TMode mode : AllModes)
    if (static_cast<int>(mode) == index) return mode;
  return std::nullopt;
}

}  // namespace necksim
