// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "display/Chart.h"
#include "model/SpecimenProfile.h"
#include "simulation/RunState.h"

namespace necksim {

// The specimen's half-contour on Chart2, called by the loading cycle after the extreme-load
// points: rebuilt every 1000th cycle (cycle 0 included, which also gives the initial contour of
// series 6), the load spread on the other cycles, and the axis line in every cycle. Writes only
// the contour buffers and Chart2's load spread, contour, axis and initial contour.
void DrawContour(TRunState& run, const TSpecimenProfile& profile, TChart& chart2);

// The three points DrawContour adds in a cycle that does not rebuild the contour (Cycle % 1000
// not 0), rounded without a fault check for a cycle that reads the flags once at its end: the
// load spread point, then the axis from (0, 0) to (AxisEndX, 0).
struct TContourCyclePoints {
  double SpreadX = 0, SpreadY = 0;
  double AxisEndX = 0;
};
TContourCyclePoints UncheckedContourPoints(const TRunState& run, const TSpecimenProfile& profile);

}  // namespace necksim
