// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What an Execute press computed, as far as it got: the set-up values, one entry per repeat
// (opened when the repeat starts, so a repeat cut short by an error is listed too) and one per
// completed relaxation probe.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace necksim {

struct TRepeatRecord {
  std::int32_t RepeatIndex = 0;
  double LoadingRate = 0;  // 1/s
  double TemperatureFactor = 0;
  double TimeStep = 0;         // s
  std::int32_t LastCycle = 0;  // the cycle whose stop test ended the repeat, or the error's
  double Elongation = 0;
  std::optional<std::string> StopMessage;  // none when an error cut the repeat short
};

struct TProbeRecord {
  std::int32_t Cycle = 0;
  double Elongation = 0;
  std::int32_t mk2 = 0;
  double Pcp1 = 0, Pcp2 = 0;  // kG
  double MeasuredE = 0;       // kG/mm^2
  double MeasuredA = 0;       // 1/s
  double MLocal = 0, MHomogeneous = 0, MAverage = 0;
};

struct TRunRecord {
  std::int32_t SteadyStrainIndex = 0;
  double ReferenceLoad = 0;                  // kG
  std::optional<std::int32_t> PlotInterval;  // none when SteadyStrainIndex is 0
  std::vector<TRepeatRecord> Repeats;
  std::vector<TProbeRecord> Probes;
};

}  // namespace necksim
