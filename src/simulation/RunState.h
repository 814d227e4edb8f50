// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The state of one Execute command, created zeroed when the command starts and dropped when it
// ends. Section arrays are 1-based with room for 200 sections; entry 0 is never written and reads
// as 0 (a profile that was never made has ThickestSection = ThinnestSection = 0).

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include <vector>

#include "display/CachedCell.h"
#include "model/SpecimenProfile.h"
#include "simulation/RunRecord.h"

namespace necksim {

using TSectionArray = std::array<double, MaxSections + 1>;

// A section array kept twice. The loading cycle writes a step's new values into the spare copy
// and makes it current with Flip(); until the cycle is known free of faults, a second Flip()
// brings back the values of before without copying them. Indexing reads the current copy.
class TSectionBuffer {
 public:
  double& operator[](std::size_t k) { return Copies[Current][k]; }
  double operator[](std::size_t k) const { return Copies[Current][k]; }
  TSectionArray& Now() { return Copies[Current]; }
  const TSectionArray& Now() const { return Copies[Current]; }
  TSectionArray& Spare() { return Copies[Current ^ 1u]; }
  void Flip() { Current ^= 1u; }
  // Which copy is current: the cycle's snapshot keeps it to undo a Flip().
  unsigned CurrentCopy() const { return Current; }
  void MakeCurrent(unsigned copy) { Current = copy & 1u; }

 private:
  std::array<TSectionArray, 2> Copies{};
  unsigned Current = 0;
};

inline constexpr int ProbeSteps = 500;
inline constexpr int ContourCapacity = 420;  // 2N + 11 points for up to 204 sections

// The relaxation probe's working copies, captures and results (the results persist from probe
// to probe within one command).
struct TProbeState {
  TSectionArray ProbeStrainRate{};                       // 1/s
  TSectionArray ProbePlasticStrain{};                    // relative units
  TSectionArray ProbeElasticStrain{};                    // units of 1e-5
  TSectionArray ProbeLoad{};                             // kG
  std::array<double, ProbeSteps + 1> ProbeMaxLoad{};     // kG, per probe step
  std::array<double, ProbeSteps + 1> ProbeElongation{};  // relative units, per probe step
  double ProbeLoadSum = 0, ProbeLoadDeficit = 0, ProbeRate = 0;

  double StartMaxLoad = 0, StartLoadThick = 0, StartLoadThin = 0;
  double StartRateThick = 0, StartRateThin = 0;
  double Slope1 = 0, Pcp1 = 0, Stretch1 = 0, ReferenceTrueLoad = 0;
  double EndMaxLoad = 0, EndLoadThick = 0, EndLoadThin = 0, EndRateThick = 0, EndRateThin = 0;
  std::int32_t mk2 = 0;
  // Kept from the previous probe when a probe finds no recovery step (0 at the first).
  double Stretch2 = 0, Pcp2 = 0, Slope2 = 0;

  double MLocal = 0, MHomogeneous = 0, MAverage = 0;
  double MeasuredE = 0;  // kG/mm^2
  double MeasuredA = 0;  // 1/s
};

struct TRunState {
  // Per-section arrays.
  TSectionArray Load{};          // kG
  TSectionArray Stiffness{};     // kG per unit (1e-5) of elastic strain
  TSectionBuffer PlasticStrain;  // relative units
  TSectionBuffer ElasticStrain;  // units of 1e-5; its integer part indexes the relaxation table
  TSectionBuffer StrainRate;     // plastic strain rate, 1/s

  // Run parameters read by the set-up.
  double YoungModulus = 0;       // kG/mm^2
  std::int32_t GaugeLength = 0;  // mm
  double RateMultiplier = 0;
  std::int32_t RepeatCount = 0;
  double LoadingRate = 0;             // 1/s; read again and scaled at every repeat
  double BaseTemperature = 0;         // K
  double TemperatureStep = 0;         // K
  std::int32_t ActivationEnergy = 0;  // kJ/mol
  double CurveTemperature = 0;        // K
  double MeasureStep = 0;             // relative elongation between two probes

  // Derived values and repeat fields.
  double TemperatureFactor = 0;  // square root of the rate factor from curve to run temperature
  std::int32_t SteadyStrainIndex = 0;
  double ReferenceLoad = 0;       // kG
  std::int32_t PlotInterval = 0;  // formed at its first use in the cycle
  std::int32_t RepeatIndex = 0;
  double RateStepSwitch = 0;  // 0 or 1.0
  bool ProbeEnabled = false;
  double TimeStep = 0;  // s
  double Elongation = 0;
  std::int32_t Cycle = 0;
  std::string StopMessage;
  bool Interrupted = false;                    // the host asked to stop: no further repeat runs
  TStopCode StopCode = TStopCode::CycleLimit;  // with StopMessage

  // For the repeat record, reset at every repeat start: the peak of MaxLoad (PeakLoadCycle -1
  // before the first cycle's loads) and the neck's plastic strain after the last strain step
  // (NeckStepped false before the first).
  double PeakLoad = 0;  // kG
  std::int32_t PeakLoadCycle = -1;
  double NeckPlasticStrain = 0;
  bool NeckStepped = false;

  // Cycle statistics.
  double LoadSum = 0, MaxLoad = 0, MinLoad = 0, LoadDeficit = 0, LoadSpread = 0;  // kG
  std::int32_t MaxLoadSection = 0, MinLoadSection = 0;

  // The last value read from the cycle-limit cell (progress reports only).
  std::int32_t CycleLimit = 0;

  // The fault flags are known to be clear when the next cycle starts (the cycle before read them
  // at its end); otherwise that cycle reads them first.
  bool CycleStartsClean = false;

  // The three cells of the stop tests, converted again only after the board changed.
  TCachedCell<std::int32_t> CycleLimitCell{Cells::CycleLimit};
  TCachedCell<double> NeckRateLimitCell{Cells::NeckRateLimit};
  TCachedCell<double> ElongationTargetCell{Cells::ElongationTarget};

  TProbeState Probe;
  std::vector<TProbeRecord> CompletedProbes;

  // Contour points of the latest rebuild, 1-based: position along the axis and radius in mm.
  std::array<double, ContourCapacity + 1> ContourX{};
  std::array<double, ContourCapacity + 1> ContourY{};
};

}  // namespace necksim
