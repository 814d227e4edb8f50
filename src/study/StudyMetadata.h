// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The metadata sidecar of a study's results table (see io/ResultsMetadata.h) from what every face
// of the study engine has: the design, the point script, the shard and the study id. The batch
// driver adds its command line, the Python package the call that ran the study.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "io/ResultsMetadata.h"
#include "study/Design.h"
#include "study/PointScript.h"

namespace necksim {

// What a study's table is and where it goes.
struct TStudyTable {
  std::string Path;  // the table's file; its name becomes the sidecar's url
  TResultsFormat Format = TResultsFormat::Csv;
  std::vector<TResultColumn> Columns;
  std::optional<std::vector<std::string>> CommandLine;
  std::int64_t Replicates = 0;  // the specimens of every point; 0 without replicates
};

// The metadata of `table`, created now. The fixed board is the board after the script's actions
// before the point's values, applied to a fresh program (the files loaded as the script holds
// them); nothing is pressed.
TResultsMetadata StudyMetadata(const TDesign& design, const TPointScript& script,
                               const TShard& shard, const std::string& studyId,
                               const TStudyTable& table);

// Whether the table at `path` gets a sidecar: a regular file or one yet to be made, not a device
// or a pipe (--results /dev/stdout).
bool HasMetadataSidecar(const std::string& path);

// Writes the sidecar FILE-metadata.json beside the table `table`, atomically; "" or the error
// line's text.
std::string WriteStudyMetadata(const std::string& table, const TResultsMetadata& metadata);

}  // namespace necksim
