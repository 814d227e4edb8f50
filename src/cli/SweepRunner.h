// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs a sweep plan: each point in its own fresh program on a pool of threads, the rows written
// to the results table in grid order through a bounded reorder buffer, a progress line on a
// terminal, SIGINT handled (see cli/SweepSignals.h).

#include <iosfwd>

#include "cli/SweepPlan.h"

namespace necksim {

// Returns the exit status: 130 when interrupted, 3 when an output could not be written, 1 when a
// point ended with an error, else 0. Per-point errors go only to the table; `err` gets one
// closing line with the number of failed points.
int RunSweep(const TSweepPlan& plan, std::ostream& err);

}  // namespace necksim
