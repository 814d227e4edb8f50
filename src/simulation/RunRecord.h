// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What an Execute press computed, as far as it got: the set-up values, one entry per repeat
// (opened when the repeat starts, so a repeat cut short by an error is listed too) and one per
// completed relaxation probe.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "simulation/NeckRateReach.h"

namespace necksim {

// Why a repeat ended, the stop tests in their order.
enum class TStopCode {
  CycleLimit,        // "исполнено зад-е число циклов"
  NeckStrain,        // "превышена упр.деформ.в шейке"
  SmallStrain,       // "малая упр.деф. в однор.части"
  NeckRate,          // "превышена скорость в шейке  "
  ElongationTarget,  // "достигнуто заданное удлин-ие"
  Interrupted,       // the user's stop request ended the repeat at the end of a cycle
};

// "cycle_limit", "neck_strain", "small_strain", "neck_rate", "elongation_target", "interrupted".
constexpr std::string_view StopCodeName(TStopCode code) {
  switch (code) {
    case TStopCode::CycleLimit:
      return "cycle_limit";
    case TStopCode::NeckStrain:
      return "neck_strain";
    case TStopCode::SmallStrain:
      return "small_strain";
    case TStopCode::NeckRate:
      return "neck_rate";
    case TStopCode::ElongationTarget:
      return "elongation_target";
    case TStopCode::Interrupted:
      break;
  }
  return "interrupted";
}

struct TRepeatRecord {
  std::int32_t RepeatIndex = 0;
  double LoadingRate = 0;  // 1/s
  double TemperatureFactor = 0;
  double TimeStep = 0;         // s
  std::int32_t LastCycle = 0;  // the cycle whose stop test ended the repeat, or the error's
  double Elongation = 0;
  std::optional<std::string> StopMessage;  // none when an error cut the repeat short
  std::optional<TStopCode> StopCode;       // the same
  // K: BaseTemperature, or in the temperature series (RepeatIndex - 1) * TemperatureStep +
  // BaseTemperature evaluated in extended precision and rounded (infinite past the double range).
  double Temperature = 0;
  // kG: the largest MaxLoad over the repeat's cycles and the first cycle that reached it; none
  // when no cycle computed its loads.
  std::optional<double> PeakLoad;
  std::optional<std::int32_t> PeakLoadCycle;
  // mm: the diameter of ThinnestSection with the plastic strain after the last completed strain
  // step; none when no step completed.
  std::optional<double> NeckDiameter;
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
  // Set when the board's NeckRateLimit is out of the neck's reach with the profile's sections
  // (the board cannot change while the command runs, so the set-up's board is the run's).
  std::optional<TNeckRateWarning> NeckRateWarning;
};

}  // namespace necksim
