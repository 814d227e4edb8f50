// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/SweepMetadata.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <variant>

#include "io/AtomicFile.h"
#include "io/OutputPath.h"
#include "io/StateWriter.h"
#include "simulation/RepaintHost.h"
#include "study/Action.h"
#include "study/CrossedDesign.h"
#include "study/GridDesign.h"
#include "study/PointScript.h"
#include "study/SampleDesign.h"

namespace necksim {

namespace {
// An action after the point's values as the option that gave it.
std::string OptionText(const TProgramAction& action) {
  struct TText {
    std::string operator()(const TTypeCell& set) const {
      return "--set " + std::to_string(set.Column) + "," + std::to_string(set.Row) + "=" + set.Text;
    }
    std::string operator()(const TSelectMode& mode) const {
      return "--mode " + std::string(ModeName(mode.Mode));
    }
    std::string operator()(const TLoadFile& load) const { return "--load " + load.Path; }
    std::string operator()(const TLoadBoard&) const { return "load of a saved board"; }
    std::string operator()(const TMoveRow& move) const {
      return "move row " + std::to_string(move.From) + " to " + std::to_string(move.To);
    }
    std::string operator()(const TRestoreDefaults&) const { return "restore the defaults"; }
    std::string operator()(const TPressCommand& press) const {
      return "--press " + std::string(CommandName(press.Command));
    }
  };
  return std::visit(TText{}, action);
}

// The texts of an axis; a very long one by its first and last.
constexpr std::int64_t ListedValues = 10000;
}  // namespace

TResultsMetadata SweepMetadata(const TSweepPlan& plan) {
  TResultsMetadata metadata;
  metadata.Table = std::filesystem::path(plan.ResultsPath).filename().string();
  metadata.Format = plan.Format;
  metadata.Created = CreatedNow();
  metadata.CommandLine = plan.Arguments;
  metadata.Columns = plan.Columns();

  const TPointScript& script = plan.Script;
  const auto program = MakePointProgram(script.Separator);
  TNoRepaint host;
  for (std::size_t i = 0; i < script.ValuesAt && i < script.Actions.size(); ++i)
    ApplyAction(*program, script.Actions[i], host);
  TakeFixedSettings(metadata, *program);
  for (std::size_t i = script.ValuesAt; i < script.Actions.size(); ++i)
    metadata.After.push_back(OptionText(script.Actions[i]));

  const TDesign& design = *plan.Design;
  if (const auto* grid = dynamic_cast<const TGridDesign*>(&design)) {
    metadata.Design = grid->Axes().empty() ? "single" : "grid";
    for (const TGridAxis& axis : grid->Axes()) {
      TResultsAxis entry{std::string(axis.Cell().Name), axis.Size(), {}};
      if (axis.Size() <= ListedValues) {
        for (std::int64_t k = 0; k < axis.Size(); ++k) entry.Values.push_back(axis.Text(k));
      } else {
        entry.Values = {axis.Text(0), axis.Text(axis.Size() - 1)};
      }
      metadata.Axes.push_back(std::move(entry));
    }
  } else {
    // A sampling design, alone or at every grid point: its kind and seed, and its parameters,
    // each with the points' count of values.
    const auto* crossed = dynamic_cast<const TCrossedDesign*>(&design);
    const auto* sample =
        dynamic_cast<const TSampleDesign*>(crossed ? &crossed->InnerDesign() : &design);
    metadata.Design = sample ? std::string(crossed ? "grid+" : "") +
                                   std::string(DesignKindName(sample->Request().Kind))
                             : "sampled";
    if (sample) metadata.Seed = sample->Seed();
    for (const TBoardCell* cell : design.Parameters())
      metadata.Axes.push_back({std::string(cell->Name), design.PointCount(), {}});
  }
  metadata.Points = design.PointCount();
  metadata.ShardIndex = plan.Shard.Index;
  metadata.ShardCount = plan.Shard.Count;
  metadata.SweepId = plan.SweepId;
  return metadata;
}

bool HasMetadataSidecar(const std::string& path) {
  std::error_code error;
  const auto status = std::filesystem::status(path, error);
  return !std::filesystem::exists(status) || std::filesystem::is_regular_file(status);
}

std::string WriteSweepMetadata(const TSweepPlan& plan) {
  const TResultsMetadata metadata = SweepMetadata(plan);
  const std::string path = ResultsMetadataPath(plan.ResultsPath);
  const int error =
      WriteOutputFile(path, [&](std::ostream& stream) { WriteResultsMetadata(metadata, stream); });
  return error == 0 ? std::string() : CannotWrite(path, error);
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
