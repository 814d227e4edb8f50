// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "display/Chart.h"
#include "display/Labels.h"
#include "display/Picture.h"
#include "model/RelaxationCurve.h"
#include "model/SpecimenProfile.h"
#include "simulation/RunState.h"

namespace necksim {

// What the probe reads and writes besides the run: the stores, the notice board's number format,
// and its three surfaces (Chart3's probe and result series, the notice board, Label1 to Label5).
struct TProbeContext {
  const TSpecimenProfile& Profile;
  const TRelaxationCurve& Curve;
  char DecimalSeparator;
  TChart& Chart3;
  TPicture& NoticeBoard;
  TLabels& Labels;
};

// The m, E, A mode's stress-relaxation probe, called by the loading cycle after the strain step.
// Every ProbePeriod cycles (the cycles in which the specimen stretches by MeasureStep) it drives
// a copy of all sections through 500 steps, first at RateMultiplier times the loading rate, then
// at the loading rate, and evaluates m in the neck, in the homogeneous part and on average, E and
// A. It changes nothing of the run's own state.
void RunProbeIfDue(TRunState& run, const TProbeContext& context);

// Cycles between two probes: MeasureStep / (TimeStep * LoadingRate) rounded halves to even, as a
// 64-bit integer.
std::int64_t ProbePeriodOf(const TRunState& run);

// Pcp2 and Slope2 of the probe just finished, from its recovery step mk2. Without one (mk2 = 0)
// the previous probe's Pcp2, Slope2 and Stretch2 stand; for mk2 above 490 the slope is the
// one-sided difference over the steps that exist.
void RecoveryPoint(TProbeState& probe, double timeStep);

}  // namespace necksim
