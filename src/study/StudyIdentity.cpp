// SPDX-License-Identifier: GPL-3.0-or-later
#include "study/StudyIdentity.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "io/StateWriter.h"
#include "study/PointScript.h"
#include "study/ScriptHash.h"

namespace necksim {

namespace {
// Builds the record that ties a partial results table to its study, writes it as JSON, reads it
// back and puts into words how two such records differ. MakeStudyIdentity takes the study id
// ready-made and computes the design and script hashes itself. The writer and the reader share the
// key names and the two format words, so a key changed in one must change in the other. Column
// types do not survive the round trip, which is why StudyDifference compares columns by name.
// Nothing is shared between calls; each function works from its arguments.
const char* FormatName(TResultsFormat format) {
  return format == TResultsFormat::Csv ? "csv" : "jsonl";
}

std::string ShardText(const TShard& shard) {
  return std::to_string(shard.Index) + "/" + std::to_string(shard.Count);
}

// Reduces columns to their names in table order, the form in which they are both stored and
// compared, so a changed order counts as a difference too.
std::vector<std::string> ColumnNames(const std::vector<TResultColumn>& columns) {
  std::vector<std::string> names;
  for (const TResultColumn& column : columns) names.push_back(column.Name);
  return names;
}
}  // namespace

TStudyIdentity MakeStudyIdentity(const TDesign& design, const TPointScript& script,
                                 std::string sweepId, std::string_view version, TShard shard,
                                 std::int64_t replicates, TResultsFormat format,
                                 std::vector<TResultColumn> columns) {
  TStudyIdentity identity;
  identity.SweepId = std::move(sweepId);
  identity.Version = std::string(version);
  // The hashes are kept beside the id because an id alone can show that two studies differ but not
  // whether the design or the script is the cause.
  identity.DesignHash = DesignHash(design);
  identity.ScriptHash = ScriptPartHash(script);
  // The whole design's count, not the shard's share; Runs() derives that share from Shard and
  // Points.
  identity.Points = design.PointCount();
  identity.Shard = shard;
  identity.Replicates = replicates;
  identity.Format = format;
  identity.Columns = std::move(columns);
  return identity;
}

void WriteStudyIdentity(const TStudyIdentity& identity, const std::string& table,
                        std::ostream& out) {
  // The ordered variant keeps the keys in the order they are assigned here; the plain json type
  // would sort them by name.
  nlohmann::ordered_json json;
  json["format"] = StudyIdentityFormat;
  json["table"] = table;
  json["table_format"] = FormatName(identity.Format);
  json["created"] = CreatedNow();
  json["necksim_version"] = identity.Version;
  json["sweep_id"] = identity.SweepId;
  json["design_hash"] = identity.DesignHash;
  json["script_hash"] = identity.ScriptHash;
  json["points"] = identity.Points;
  json["shard"] = {{"index", identity.Shard.Index}, {"count", identity.Shard.Count}};
  json["replicates"] = identity.Replicates;
  json["columns"] = ColumnNames(identity.Columns);
  // With the replace handler, bytes that are not valid UTF-8, as a file name may hold, become
  // U+FFFD; the default handler would throw instead.
  out << json.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
}

TStudyIdentity ReadStudyIdentity(std::istream& in) {
  // With exceptions off, text that does not parse gives a discarded value, which is not an object,
  // so it ends in the same message as JSON of another shape.
  const nlohmann::json json = nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false);
  if (!json.is_object() || json.value("format", "") != StudyIdentityFormat)
    throw std::invalid_argument(std::string("is not a ") + StudyIdentityFormat + " file");
  // at() throws on a missing key and get() on a wrong type, so every field here is required and
  // the catch below turns each such failure into one message.
  try {
    TStudyIdentity identity;
    identity.Version = json.at("necksim_version").get<std::string>();
    identity.SweepId = json.at("sweep_id").get<std::string>();
    identity.DesignHash = json.at("design_hash").get<std::string>();
    identity.ScriptHash = json.at("script_hash").get<std::string>();
    identity.Points = json.at("points").get<std::int64_t>();
    identity.Shard = {json.at("shard").at("index").get<std::int64_t>(),
                      json.at("shard").at("count").get<std::int64_t>()};
    identity.Replicates = json.at("replicates").get<std::int64_t>();
    const std::string format = json.at("table_format").get<std::string>();
    // Checked before the mapping below, which would otherwise take any unknown word for JSON
    // Lines. The text thrown here is replaced by the catch.
    if (format != "csv" && format != "jsonl") throw std::invalid_argument("format");
    identity.Format = format == "csv" ? TResultsFormat::Csv : TResultsFormat::JsonLines;
    // Text is a placeholder type and the last field stays empty, since the names are all that was
    // written.
    for (const std::string& name : json.at("columns").get<std::vector<std::string>>())
      identity.Columns.push_back({name, TResultType::Text, ""});
    return identity;
  } catch (const std::exception&) {
    throw std::invalid_argument(std::string("is not a complete ") + StudyIdentityFormat + " file");
  }
}

std::string StudyDifference(const TStudyIdentity& kept, const TStudyIdentity& now) {
  std::vector<std::string> differences;
  // Adds one phrase if `differs` holds, such as "its number of points is 100, this run's 200". The
  // value texts are built by the caller even when nothing differs.
  const auto differ = [&](bool differs, const std::string& what, const std::string& was,
                          const std::string& is) {
    if (differs) differences.push_back("its " + what + " is " + was + ", this run's " + is);
  };
  differ(kept.Version != now.Version, "necksim version", kept.Version, now.Version);
  if (kept.DesignHash != now.DesignHash)
    differences.push_back(
        "its design differs (the parameters varied, their values, the sample's kind, size or "
        "seed)");
  if (kept.ScriptHash != now.ScriptHash)
    differences.push_back(
        "its script differs (the settings, mode, loaded files or presses every point runs, or "
        "the decimal separator)");
  differ(kept.Replicates != now.Replicates, "number of replicates", std::to_string(kept.Replicates),
         std::to_string(now.Replicates));
  differ(kept.Points != now.Points, "number of points", std::to_string(kept.Points),
         std::to_string(now.Points));
  differ(kept.Shard.Index != now.Shard.Index || kept.Shard.Count != now.Shard.Count, "shard",
         ShardText(kept.Shard), ShardText(now.Shard));
  differ(kept.Format != now.Format, "table format", FormatName(kept.Format),
         FormatName(now.Format));
  // Names alone are compared: `kept` comes from a file and has lost its column types, so comparing
  // whole columns could report a difference within the same study.
  if (ColumnNames(kept.Columns) != ColumnNames(now.Columns))
    differences.push_back("its columns differ");
  // The id covers what the parts do; a difference in it alone is still another study.
  if (differences.empty())
    differ(kept.SweepId != now.SweepId, "sweep id", kept.SweepId, now.SweepId);
  // The separator goes before every phrase but the first, so an empty list leaves "", the answer
  // for the same study.
  std::string text;
  for (const std::string& difference : differences) text += (text.empty() ? "" : "; ") + difference;
  return text;
}

}  // namespace necksim
