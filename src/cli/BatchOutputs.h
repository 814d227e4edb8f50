// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The batch driver's file outputs (--json, --save-run, --csv, --png): checked before anything runs,
// written atomically after the run (see io/AtomicFile.h).

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "cli/BatchOptions.h"
#include "io/AtomicFile.h"
#include "io/PngRenderer.h"

namespace necksim {

class TProgram;

// Throws std::invalid_argument ("cannot write 'PATH': <reason>") for the first output that could
// not be written. Creates nothing.
void CheckBatchOutputs(const TBatchOptions& options, bool canRender);

// The same checks for one file or directory output of another kind (a sweep's results).
void CheckOutputFileOrThrow(const std::string& path);
void CheckOutputDirectoryOrThrow(const std::string& directory,
                                 const std::vector<std::string>& names);

// The files --csv writes: Chart1.csv .. Chart4.csv of `program`, series.csv, stress_strain.csv
// and, in the rate mode, rate_sensitivity.csv (a sweep's point directories hold the same, the two
// tables with a first column `point` holding `point` and, for a study with replicates, a second
// column `specimen` holding `specimen`). The writers refer to `program`, which must outlive them.
std::vector<TOutputFile> ChartCsvFiles(const TProgram& program,
                                       std::optional<std::int64_t> point = std::nullopt,
                                       std::optional<std::int64_t> specimen = std::nullopt);

// Writes every output asked; "-" as the JSON goes to `out`. One line on `err` for each file that
// could not be written; after a failure the other outputs are still attempted. True when every
// file output was written (standard output is the caller's to check).
bool WriteBatchOutputs(const TBatchOptions& options, const TProgram& program, std::ostream& out,
                       std::ostream& err, TPngRenderer renderer);

}  // namespace necksim
