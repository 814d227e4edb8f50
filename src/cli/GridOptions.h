// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The grid design's options: each --sweep NAME=VALUES an axis of the grid (study/GridDesign.h).

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "study/GridDesign.h"

namespace necksim {

// Parses "NAME=VALUES" of --sweep: NAME a parameter name of the cell table or a cell address
// "C,R"; VALUES a list "a;b;c" (typed as given) or a range "from:to:count" or
// "from:to:count:log" (computed in double, the last value exactly `to`, typed as the shortest
// round-trip text with `separator`; integer cells as digits). Throws std::invalid_argument with
// a one-line message for a usage error.
TGridAxis ParseSweepAxis(std::string_view option, char separator);

// The grid of the --sweep options, in order.
std::unique_ptr<TGridDesign> ParseGridDesign(const std::vector<std::string>& sweeps,
                                             char separator);

}  // namespace necksim
