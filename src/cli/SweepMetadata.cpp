// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/SweepMetadata.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "io/AtomicFile.h"
#include "io/OutputPath.h"
#include "io/StateWriter.h"

namespace necksim {

TResultsMetadata SweepMetadata(const TSweepPlan& plan) {
  return StudyMetadata(*plan.Design, plan.Script, plan.Shard, plan.SweepId,
                       {plan.ResultsPath, plan.Format, plan.Columns(), plan.Arguments});
}

std::string WriteSweepMetadata(const TSweepPlan& plan) {
  return WriteStudyMetadata(plan.ResultsPath, SweepMetadata(plan));
}

std::string WriteMergedMetadata(const std::string& output, const std::vector<std::string>& inputs,
                                const std::vector<std::string>& names, const std::string& sweepId,
                                std::int64_t points) {
  std::vector<std::string> commandLine = {"--merge-results", output};
  commandLine.insert(commandLine.end(), inputs.begin(), inputs.end());
  const std::string url = std::filesystem::path(output).filename().string();
  std::string text;
  for (const std::string& input : inputs) {
    std::ifstream in(ResultsMetadataPath(input), std::ios::binary);
    if (!in) continue;
    nlohmann::ordered_json sidecar =
        nlohmann::ordered_json::parse(in, nullptr, /*allow_exceptions=*/false);
    if (!sidecar.is_object() || sidecar.value("necksim:format", "") != ResultsMetadataFormat)
      continue;
    sidecar["url"] = url;
    sidecar["dc:created"] = CreatedNow();
    sidecar["necksim:command_line"] = commandLine;
    if (sidecar["necksim:design"].is_object())
      sidecar["necksim:design"]["shard"] = {{"index", 0}, {"count", 1}};
    sidecar["necksim:merged_from"] = inputs;
    text = sidecar.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + '\n';
    break;
  }
  if (text.empty()) {
    // No input described: the columns by their names, typed as a sweep's table types them.
    TResultsMetadata metadata;
    metadata.Table = url;
    metadata.Format = ResultsFormatOf(output).value_or(TResultsFormat::Csv);
    metadata.Created = CreatedNow();
    metadata.CommandLine = commandLine;
    metadata.MergedFrom = inputs;
    metadata.Design = "unknown";
    metadata.Points = points;
    metadata.SweepId = sweepId;
    std::vector<std::string> swept;
    const auto fixed = ResultColumns({}, TMode::Measure);
    for (const std::string& name : names)
      if (std::none_of(fixed.begin(), fixed.end(), [&](const auto& c) { return c.Name == name; }))
        swept.push_back(name);
    const bool mea = std::find(names.begin(), names.end(), "Probes") != names.end();
    for (const TResultColumn& column : ResultColumns(swept, mea ? TMode::Measure : TMode::None))
      if (std::find(names.begin(), names.end(), column.Name) != names.end())
        metadata.Columns.push_back(column);
    std::ostringstream stream;
    WriteResultsMetadata(metadata, stream, /*fixedKnown=*/false);
    text = stream.str();
  }
  const std::string path = ResultsMetadataPath(output);
  const int error = WriteOutputFile(path, [&](std::ostream& stream) { stream << text; });
  return error == 0 ? std::string() : CannotWrite(path, error);
}

}  // namespace necksim
