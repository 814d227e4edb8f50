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

}  // namespace necksim
