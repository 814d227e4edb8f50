// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "simulation/Program.h"
#include "simulation/RunState.h"

namespace necksim {

// The m, E, A mode's stress-relaxation probe, called by the loading cycle after the strain step.
// Every ProbePeriod cycles (the cycles in which the specimen stretches by MeasureStep) it drives
// a copy of all sections through 500 steps, first at RateMultiplier times the loading rate, then
// at the loading rate, and evaluates m in the neck, in the homogeneous part and on average, E and
// A. It changes nothing of the run's own state.
void RunProbeIfDue(TRunState& run, TProgram& program);

// Cycles between two probes: MeasureStep / (TimeStep * LoadingRate) rounded halves to even, as a
// 64-bit integer.
std::int64_t ProbePeriodOf(const TRunState& run);

// Pcp2 and Slope2 of the probe just finished, from its recovery step mk2. Without one (mk2 = 0)
// the previous probe's Pcp2, Slope2 and Stretch2 stand; for mk2 above 490 the slope is the
// one-sided difference over the steps that exist.
void RecoveryPoint(TProbeState& probe, double timeStep);

}  // namespace necksim
