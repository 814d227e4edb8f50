// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A parameter study as it will run: the grid, the script every point runs (the batch actions with
// the point's values typed immediately before the first --press), the shard, the threads and the
// outputs. Every usage error of a sweep is found while the plan is made, before anything runs.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/BatchOptions.h"
#include "cli/SweepGrid.h"
#include "io/ParameterFile.h"

namespace necksim {

struct TSweepPlan {
  TSweepGrid Grid;
  std::vector<TBatchAction> Script;    // without the point's values
  std::vector<TParameterFile> Loaded;  // the files of the script's Load actions, in order
  std::size_t ValuesAt = 0;            // the point's values are typed before Script[ValuesAt]
  char Separator = '.';
  TMode Mode = TMode::None;  // the script's last --mode: the table's columns
  std::int64_t ShardIndex = 0, ShardCount = 1;
  int Jobs = 1;
  std::string ResultsPath;
  TResultsFormat Format = TResultsFormat::Csv;
  std::optional<std::string> PointDirectory;
  bool PointJson = true, PointCsv = false;
  std::string SweepId;

  // The grid points this run computes (those with index = ShardIndex mod ShardCount).
  std::int64_t ShardPoints() const;
  std::int64_t ShardPoint(std::int64_t k) const { return ShardIndex + k * ShardCount; }
  std::vector<TResultColumn> Columns() const { return ResultColumns(Grid.Names(), Mode); }
};

// `loaded` holds the files of the Load actions, in order; `separator` is the board's decimal
// separator (--decimal-separator or the locale's); `processors` the default thread count.
// Throws std::invalid_argument for a usage error.
TSweepPlan MakeSweepPlan(const TBatchOptions& options, const std::vector<TParameterFile>& loaded,
                         char separator, int processors);

// A hash of the version and the sweep's options without --shard, --jobs and the output paths:
// the grid's texts, the script, the separator. 16 hexadecimal digits.
std::string MakeSweepId(const TSweepPlan& plan);

// The processors this process may run on (sched_getaffinity), at least 1.
int AvailableProcessors();

}  // namespace necksim
