// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A parameter study as it will run: the design, the script every point runs (the batch actions
// with the point's values typed immediately before the first --press), the shard, the threads and
// the outputs. Every usage error of a sweep is found while the plan is made, before anything runs.

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "cli/BatchOptions.h"
#include "io/ResultsTable.h"
#include "study/Design.h"
#include "study/PointScript.h"
#include "study/StudyIdentity.h"

namespace necksim {

struct TSweepPlan {
  std::shared_ptr<const TDesign> Design;
  TPointScript Script;       // the loads' files read
  TMode Mode = TMode::None;  // the script's last mode: the table's columns
  TShard Shard;
  int Jobs = 1;
  std::string ResultsPath;
  TResultsFormat Format = TResultsFormat::Csv;
  std::optional<std::string> PointDirectory;
  bool PointJson = true, PointCsv = false;
  std::string SweepId;
  std::vector<std::string> Arguments;  // the command line, for the table's metadata
  // --replicates K: each point runs on specimens 1 .. K, and the table has a specimen column;
  // 0 without the option.
  std::int64_t Replicates = 0;
  bool Resume = false;  // --resume: from the complete runs of FILE.partial

  // The points this run computes (those with index = Shard.Index mod Shard.Count).
  std::int64_t ShardPoints() const { return Shard.Points(Design->PointCount()); }
  // The runs: each point once per specimen.
  std::int64_t ShardRuns() const { return ShardPoints() * std::max<std::int64_t>(Replicates, 1); }
  std::vector<TResultColumn> Columns() const;
  // What FILE.partial must match to be resumed.
  TStudyIdentity Identity() const;
};

// `options` with every load's file read; `separator` is the board's decimal separator
// (--decimal-separator or the locale's); `processors` the default thread count. Throws
// std::invalid_argument for a usage error.
TSweepPlan MakeSweepPlan(const TBatchOptions& options, char separator, int processors);

// The processors this process may run on (sched_getaffinity), at least 1.
int AvailableProcessors();

}  // namespace necksim
