// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "simulation/Program.h"
#include "simulation/RunState.h"

namespace necksim {

// The specimen's half-contour on Chart2, called by the loading cycle after the extreme-load
// points: rebuilt every 1000th cycle (cycle 0 included, which also gives the initial contour of
// series 6), the load spread on the other cycles, and the axis line in every cycle. Writes only
// the contour buffers and Chart2 series 3 to 6.
void DrawContour(TRunState& run, TProgram& program);

}  // namespace necksim
