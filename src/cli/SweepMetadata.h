// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The metadata sidecars (see io/ResultsMetadata.h) of a sweep's results table (what the plan says
// of the command line, the fixed settings and the design), of a merged table and of a statistics
// table.

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/SweepPlan.h"
#include "io/ResultsMetadata.h"
#include "study/ResultStatistics.h"
#include "study/StudyMetadata.h"

namespace necksim {

// The metadata of the table the plan writes, created now. The fixed board is the board after the
// options before the point's values, applied to a fresh program (the files loaded as the plan
// read them); nothing is pressed.
TResultsMetadata SweepMetadata(const TSweepPlan& plan);

// Writes the plan's sidecar, FILE-metadata.json beside the table, atomically; "" or the error
// line's text.
std::string WriteSweepMetadata(const TSweepPlan& plan);

// The sidecar of a merged table `output` whose columns are `names`: the first input's sidecar
// with the merge's url, time, command line and inputs and the whole grid as its shard, or, where
// no input has one, the columns alone. "" or the error line's text.
std::string WriteMergedMetadata(const std::string& output, const std::vector<std::string>& inputs,
                                const std::vector<std::string>& names, const std::string& sweepId,
                                std::int64_t points);

// The sidecar of the statistics table `output` of the results tables `inputs`: its columns, the
// options it was computed with, and the study from the first input's sidecar (the shard 0 of 1
// where the tables hold every point of the design), or, where no input has one, the SweepId and
// SweepPoints of its rows. `replicates`: the highest specimen of the inputs' rows (none without
// a specimen column). "" or the error line's text.
std::string WriteStatisticsMetadata(const std::string& output,
                                    const std::vector<std::string>& inputs,
                                    const TResultsTable& statistics,
                                    const TStatisticsOptions& options,
                                    std::optional<std::int64_t> replicates);

}  // namespace necksim
