// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Arithmetic.h"
#include "simulation/Program.h"
#include "simulation/RepaintHost.h"
#include "simulation/RunState.h"

namespace necksim {

// One loading cycle of the current repeat. Returns true when the repeat goes on (Cycle has then
// been increased); false when a stop test or the host's stop request ended it, with StopMessage
// set (and Interrupted for the request).
bool RunCycle(TRunState& run, TProgram& program, TRepaintHost& host);

// The cycle's diameter formula in mm, unrounded: (MinDiameter + 2 * Deviation / 1000) /
// sqrt(1 + plastic strain) of section `section`.
Real SectionDiameter(const TSpecimenProfile& profile, double plasticStrain, int section);

// Cycles between two diameter points (and load points after the first 500 cycles):
// 10000 / SteadyStrainIndex rounded halves to even; a zero index is a division by zero.
std::int32_t PlotIntervalOf(std::int32_t steadyStrainIndex);

}  // namespace necksim
