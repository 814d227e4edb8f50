// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// necksim --statistics OUT RESULTS...: the statistics table of a study's results tables (the
// shards of one study may be given together), one row per point and repeat over its specimens,
// as study/ResultStatistics.h describes it. OUT is .csv or .jsonl, whatever the inputs are, and
// gets its metadata sidecar, OUT-metadata.json.

#include <iosfwd>
#include <string>
#include <vector>

namespace necksim {

// The bootstrap's seed of the batch interface's statistics, recorded in the table.
inline constexpr unsigned StatisticsSeed = 0;

// Exit status 0, 2 when a table is refused (nothing is written), 3 when OUT or its sidecar cannot
// be written. One line on `err` says why.
int StatisticsFiles(const std::string& output, const std::vector<std::string>& inputs,
                    std::ostream& err);

}  // namespace necksim
