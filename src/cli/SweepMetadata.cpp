// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/SweepMetadata.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string_view>

#include "io/AtomicFile.h"
#include "io/OutputPath.h"
#include "io/StateWriter.h"

namespace necksim {

// Builds and writes the metadata sidecar that stands beside a table, for a sweep, a merge of
// tables or a statistics table. A sweep's metadata comes wholly from its plan. The other two look
// through the inputs' sidecars in order and take the study from the first usable one, falling back
// on what the columns or rows tell. The merge edits that sidecar as JSON, while the statistics
// table reads it into a struct and overwrites the fields that belong to the new table. The writers
// return an empty string on success, else the error text.
TResultsMetadata SweepMetadata(const TSweepPlan& plan) {
  return StudyMetadata(
      *plan.Design, plan.Script, plan.Shard, plan.SweepId,
      {plan.ResultsPath, plan.Format, plan.Columns(), plan.Arguments, plan.Replicates});
}

std::string WriteSweepMetadata(const TSweepPlan& plan) {
  return WriteStudyMetadata(plan.ResultsPath, SweepMetadata(plan));
}

std::string WriteMergedMetadata(const std::string& output, const std::vector<std::string>& inputs,
                                const std::vector<std::string>& names, const std::string& sweepId,
                                std::int64_t points) {
  std::vector<std::string> commandLine = {"--merge-results", output};
  commandLine.insert(commandLine.end(), inputs.begin(), inputs.end());
  // The file name alone, without its directory: the sidecar lies beside the table, so the
  // reference still holds when both are moved together.
  const std::string url = std::filesystem::path(output).filename().string();
  std::string text;
  for (const std::string& input : inputs) {
    std::ifstream in(ResultsMetadataPath(input), std::ios::binary);
    if (!in) continue;
    // With exceptions off, malformed JSON gives a discarded value, which is not an object, so the
    // test below passes on to the next input.
    nlohmann::ordered_json sidecar =
        nlohmann::ordered_json::parse(in, nullptr, /*allow_exceptions=*/false);
    // The object test must come first, because value() throws on anything but an object.
    if (!sidecar.is_object() || sidecar.value("necksim:format", "") != ResultsMetadataFormat)
      continue;
    // Only the members that the merge changes are set; the rest of the input's sidecar is carried
    // over as it was, in its order.
    sidecar["url"] = url;
    sidecar["dc:created"] = CreatedNow();
    sidecar["necksim:command_line"] = commandLine;
    if (sidecar["necksim:design"].is_object())
      sidecar["necksim:design"]["shard"] = {{"index", 0}, {"count", 1}};
    sidecar["necksim:merged_from"] = inputs;
    // Paths and arguments may hold bytes that are not UTF-8; the replace handler substitutes them
    // where the default one would throw.
    text = sidecar.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + '\n';
    break;
  }
  // An empty text means that the loop found no usable sidecar, since a dump is at least a newline
  // long.
  if (text.empty()) {
    // No input described: the columns by their names, typed as a sweep's table types them.
    TResultsMetadata metadata;
    metadata.Table = url;
    metadata.Format = ResultsFormatOf(output).value_or(TResultsFormat::Csv);
    metadata.Created = CreatedNow();
    metadata.CommandLine = commandLine;
    metadata.MergedFrom = inputs;
    metadata.FixedKnown = false;
    metadata.Design = "unknown";
    metadata.Points = points;
    metadata.SweepId = sweepId;
    std::vector<std::string> swept;
    // With no swept names this gives just the columns that a table has by itself, so a name of the
    // merged table not among them is taken as swept.
    const auto fixed = ResultColumns({}, TMode::Measure);
    for (const std::string& name : names)
      if (std::none_of(fixed.begin(), fixed.end(), [&](const auto& c) { return c.Name == name; }))
        swept.push_back(name);
    const bool mea = std::find(names.begin(), names.end(), "Probes") != names.end();
    // The columns are built for the mode that the Probes column implies, then cut down to those
    // the table really has.
    for (const TResultColumn& column : ResultColumns(swept, mea ? TMode::Measure : TMode::None))
      if (std::find(names.begin(), names.end(), column.Name) != names.end())
        metadata.Columns.push_back(column);
    std::ostringstream stream;
    WriteResultsMetadata(metadata, stream);
    text = stream.str();
  }
  const std::string path = ResultsMetadataPath(output);
  const int error = WriteOutputFile(path, [&](std::ostream& stream) { stream << text; });
  return error == 0 ? std::string() : CannotWrite(path, error);
}

std::string WriteStatisticsMetadata(const std::string& output,
                                    const std::vector<std::string>& inputs,
                                    const TResultsTable& statistics,
                                    const TStatisticsOptions& options,
                                    std::optional<std::int64_t> replicates) {
  // The study: the first input's sidecar, or, where no input has one, what the rows say of it.
  std::optional<TResultsMetadata> study;
  // An unreadable or unusable sidecar leaves the study empty and the search goes on.
  for (const std::string& input : inputs) {
    std::ifstream in(ResultsMetadataPath(input), std::ios::binary);
    if (in && (study = ReadStudyDescription(in))) break;
  }
  const auto column = [&](std::string_view name) { return ColumnIndex(statistics.Columns, name); };
  TResultsMetadata metadata;
  if (study) {
    metadata = std::move(*study);
  } else {
    metadata.FixedKnown = false;
    metadata.Design = "unknown";
    // Without a sidecar the statistics must have at least one row, as the first one is read here.
    const TResultRow& first = statistics.Rows.front();
    // A missing column or a cell of another type leaves the field at its default.
    if (const auto id = column("SweepId"))
      if (const auto* text = std::get_if<std::string>(&first[*id])) metadata.SweepId = *text;
    if (const auto points = column("SweepPoints"))
      if (const auto* count = std::get_if<std::int64_t>(&first[*points])) metadata.Points = *count;
  }
  // From here on the fields describe the new table and replace what the study's sidecar said of
  // its own.
  metadata.Title = "necksim statistics table";
  metadata.Table = std::filesystem::path(output).filename().string();
  metadata.Format = ResultsFormatOf(output).value_or(TResultsFormat::Csv);
  metadata.Created = CreatedNow();
  metadata.CommandLine = std::vector<std::string>{"--statistics", output};
  metadata.CommandLine->insert(metadata.CommandLine->end(), inputs.begin(), inputs.end());
  metadata.Columns = statistics.Columns;
  metadata.Replicates = replicates;

  TStatisticsSettings settings;
  settings.Inputs = inputs;
  // A set, because a point can have several rows: rows of points 0, 0 and 1 count as 2 points.
  // Without a point column the count is 0.
  std::set<std::int64_t> points;
  if (const auto point = column("point"))
    for (const TResultRow& row : statistics.Rows)
      if (const auto* index = std::get_if<std::int64_t>(&row[*point])) points.insert(*index);
  settings.Points = static_cast<std::int64_t>(points.size());
  settings.Level = options.Interval.Level;
  settings.BootstrapFrom = options.Interval.BootstrapFrom;
  settings.Resamples = options.Interval.Resamples;
  settings.Seed = options.Seed;
  metadata.Statistics = std::move(settings);
  // Shards summarised together that hold every point are the whole study.
  if (metadata.Statistics->Points == metadata.Points) {
    // For example, shards 0 and 1 of 2 of a 10-point design give 10 distinct points, so the first
    // input's shard 0 of 2 becomes 0 of 1. Shard 0 alone gives 5 and keeps its own numbers.
    metadata.ShardIndex = 0;
    metadata.ShardCount = 1;
  }

  return WriteStudyMetadata(output, metadata);
}

}  // namespace necksim
