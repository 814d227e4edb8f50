// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/SweepPlan.h"

#include <sched.h>

#include <cstdio>
#include <stdexcept>

#include "Version.h"

namespace necksim {

namespace {
// FNV-1a, 64 bits: stable across machines and builds, enough to tell sweeps apart.
class TFnv1a {
 public:
  void Add(std::string_view text) {
    for (unsigned char c : text) {
      Hash ^= c;
      Hash *= 0x100000001b3ULL;
    }
    // A field end, so that ("ab", "c") and ("a", "bc") differ.
    Hash ^= 0xffU;
    Hash *= 0x100000001b3ULL;
  }
  std::uint64_t Value() const { return Hash; }

 private:
  std::uint64_t Hash = 0xcbf29ce484222325ULL;
};
}  // namespace

std::int64_t TSweepPlan::ShardPoints() const {
  const std::int64_t points = Grid.PointCount();
  if (ShardIndex >= points) return 0;
  return (points - ShardIndex + ShardCount - 1) / ShardCount;
}

TSweepPlan MakeSweepPlan(const TBatchOptions& options, const std::vector<TParameterFile>& loaded,
                         char separator, int processors) {
  if (options.Sweeps.empty())
    throw std::invalid_argument(
        "--results, --jobs, --shard, --point-dir and --point-outputs go with --sweep");
  if (!options.ResultsPath)
    throw std::invalid_argument("--sweep needs --results FILE.csv or FILE.jsonl");
  if (options.JsonPath || options.CsvDirectory || options.PngDirectory)
    throw std::invalid_argument(
        "--json, --csv and --png do not go with --sweep (each point's state: --point-dir DIR)");
  if (options.Summary) throw std::invalid_argument("--summary does not go with --sweep");
  if (options.SaveRunPath)
    throw std::invalid_argument(
        "--save-run does not go with --sweep (each point's state: --point-dir DIR)");
  if (options.PointOutputs && !options.PointDirectory)
    throw std::invalid_argument("--point-outputs goes with --point-dir");

  TSweepPlan plan;
  plan.Separator = separator;
  const std::optional<TResultsFormat> format = ResultsFormatOf(*options.ResultsPath);
  if (!format)
    throw std::invalid_argument("--results '" + *options.ResultsPath +
                                "': the name must end in .csv or .jsonl");
  plan.Format = *format;
  plan.ResultsPath = *options.ResultsPath;

  std::vector<TSweepAxis> axes;
  for (const std::string& sweep : options.Sweeps) axes.push_back(ParseSweepAxis(sweep, separator));
  plan.Grid = TSweepGrid(std::move(axes));

  plan.Script = options.Actions;
  plan.Loaded = loaded;
  plan.ValuesAt = plan.Script.size();
  bool executes = false;
  std::size_t nextLoaded = 0;
  for (std::size_t i = 0; i < plan.Script.size(); ++i) {
    const TBatchAction& action = plan.Script[i];
    if (action.Kind == TBatchAction::TKind::Load) {
      plan.Mode = plan.Loaded.at(nextLoaded++).Mode;
      if (plan.ValuesAt < i)
        throw std::invalid_argument(
            "--load after the first --press would overwrite the swept values");
    }
    if (action.Kind == TBatchAction::TKind::Press) {
      if (plan.ValuesAt == plan.Script.size()) plan.ValuesAt = i;
      if (action.Command == TCommand::Execute) executes = true;
    }
    if (action.Kind == TBatchAction::TKind::Mode) plan.Mode = action.Mode;
    if (action.Kind == TBatchAction::TKind::Set && plan.ValuesAt < i) {
      for (const TSweepAxis& axis : plan.Grid.Axes())
        if (axis.Cell().Address == TCellAddress{action.Column, action.Row})
          throw std::invalid_argument("--set " + std::to_string(action.Column) + "," +
                                      std::to_string(action.Row) + " after the first --press " +
                                      "would overwrite the swept " + std::string(axis.Cell().Name));
    }
  }
  if (!executes)
    throw std::invalid_argument(
        "a sweep's script needs --press execute (e.g. --press heterogeneity --press curve "
        "--press execute)");

  if (options.Shard) {
    plan.ShardIndex = options.Shard->Index;
    plan.ShardCount = options.Shard->Count;
  }
  plan.Jobs = options.Jobs.value_or(processors);
  if (options.PointDirectory) {
    plan.PointDirectory = *options.PointDirectory;
    if (options.PointOutputs) {
      plan.PointJson = options.PointOutputs->find("json") != std::string::npos;
      plan.PointCsv = options.PointOutputs->find("csv") != std::string::npos;
    }
  }
  plan.SweepId = MakeSweepId(plan);
  return plan;
}

std::string MakeSweepId(const TSweepPlan& plan) {
  TFnv1a hash;
  hash.Add("necksim-sweep/1");
  hash.Add(NECKSIM_VERSION);
  hash.Add(std::string(1, plan.Separator));
  for (const TSweepAxis& axis : plan.Grid.Axes()) {
    hash.Add("sweep");
    hash.Add(axis.Cell().Name);
    hash.Add(std::to_string(axis.Size()));
    for (std::int64_t i = 0; i < axis.Size(); ++i) hash.Add(axis.Text(i));
  }
  std::size_t nextLoaded = 0;
  for (std::size_t i = 0; i <= plan.Script.size(); ++i) {
    if (i == plan.ValuesAt) hash.Add("values");
    if (i == plan.Script.size()) break;
    const TBatchAction& action = plan.Script[i];
    switch (action.Kind) {
      case TBatchAction::TKind::Set:
        hash.Add("set");
        hash.Add(std::to_string(action.Column) + "," + std::to_string(action.Row));
        hash.Add(action.Text);
        break;
      case TBatchAction::TKind::Mode:
        hash.Add("mode");
        hash.Add(ModeName(action.Mode));
        break;
      case TBatchAction::TKind::Press:
        hash.Add("press");
        hash.Add(CommandName(action.Command));
        break;
      case TBatchAction::TKind::Load: {
        // What the file holds, not where it is.
        const TParameterFile& file = plan.Loaded.at(nextLoaded++);
        hash.Add(file.IsState ? "load-state" : "load-run");
        hash.Add(std::string(1, file.DecimalSeparator));
        hash.Add(ModeName(file.Mode));
        for (const TCellText& cell : file.Cells) {
          hash.Add(std::to_string(cell.Address.Column) + "," + std::to_string(cell.Address.Row));
          hash.Add(cell.Text);
        }
        break;
      }
    }
  }
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash.Value()));
  return text;
}

int AvailableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return count;
  }
  return 1;
}

}  // namespace necksim
