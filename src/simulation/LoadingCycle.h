// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "simulation/Program.h"
#include "simulation/RepaintHost.h"
#include "simulation/RunState.h"

namespace necksim {

// One loading cycle of the current repeat. Returns true when the repeat goes on (Cycle has then
// been increased); false when a stop test ended it, with StopMessage set.
bool RunCycle(TRunState& run, TProgram& program, TRepaintHost& host);

// The model arithmetic of a cycle without any drawing, in the cycle's order: loads and their
// extremes (steps 1 and 3), deficit and spread (5), rates (10), strain step (11), elongation (14),
// stop tests (16). The benchmarks use it as the floor a full cycle is compared with.
bool RunModelCycle(TRunState& run, TProgram& program);

// Cycles between two diameter points (and load points after the first 500 cycles):
// 10000 / SteadyStrainIndex rounded halves to even; a zero index is a division by zero.
std::int32_t PlotIntervalOf(std::int32_t steadyStrainIndex);

// Redistributes the plastic strain rates by load: towards the sections carrying less than
// MaxLoad; without load differences they relax towards LoadingRate.
void UpdateStrainRates(TRunState& run, int sectionCount);

// The strain step of sections 1..sectionCount over one time step, with the relaxation rate
// interpolated in the table. Used by the cycle on the run's arrays and by the probe on its copies.
// A table index outside 0..2000 (a negative elastic strain, or a section other than the neck
// strained beyond the table) reads as 0, as entry 0 does; no memory outside the table is read.
void StepSections(TSectionArray& elasticStrain, TSectionArray& plasticStrain,
                  const TSectionArray& strainRate, int sectionCount, double timeStep,
                  double temperatureFactor, const TRelaxationCurve& curve);

}  // namespace necksim
