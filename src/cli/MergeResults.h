// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// necksim --merge-results OUT FILE...: the tables of a sweep's shards joined back into grid
// order. Refuses tables of different sweeps (SweepId), a point found twice, a missing point and
// a table that ends "incomplete"; OUT and the inputs share one format (.csv or .jsonl).

#include <iosfwd>
#include <string>
#include <vector>

namespace necksim {

// Exit status 0, 2 when the tables are refused (nothing is written), 3 when OUT cannot be
// written. One line on `err` says why.
int MergeResultsFiles(const std::string& output, const std::vector<std::string>& inputs,
                      std::ostream& err);

}  // namespace necksim
