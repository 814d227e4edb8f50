// SPDX-License-Identifier: GPL-3.0-or-later
#include "io/ResultsMetadata.h"

#include <map>
#include <nlohmann/json.hpp>

#include "Version.h"
#include "display/BoardCells.h"
#include "io/Utf8.h"
#include "simulation/Program.h"

namespace necksim {

namespace {
using nlohmann::ordered_json;

// The fixed columns' titles; a swept parameter's is its cell's meaning.
const std::map<std::string, std::string>& Titles() {
  // Built on the first call and kept for the rest of the program, so the iterators Column and
  // ResultColumnTitle take from it stay valid. The keys must match the names ResultColumns gives
  // letter for letter; a name missing here falls through to the board cell's meaning in Column.
  static const std::map<std::string, std::string> titles = {
      {"point", "Grid point"},
      {"specimen", "Specimen k: the profile of the k-th heterogeneity press"},
      {"Mode", "Mode"},
      {"repeat", "Repeat"},
      {"LoadingRate_1_s", "Loading rate"},
      {"Temperature_K", "Temperature"},
      {"TimeStep_s", "Time step of one loading cycle"},
      {"LastCycle", "Last cycle"},
      {"Elongation", "Relative elongation reached"},
      {"StopCode", "Why the repeat ended"},
      {"StopMessage", "Stop text of the notice board"},
      {"ReferenceLoad_kG", "Reference load"},
      {"PeakLoad_kG", "Peak load"},
      {"PeakLoadCycle", "First cycle that reached the peak load"},
      {"NeckDiameter_mm", "Final diameter of the thinnest section"},
      {"Error", "The point's first error message"},
      {"MeasuredE_kG_mm2", "Young's modulus E of the last probe"},
      {"MeasuredA_1_s", "Relaxation coefficient A of the last probe"},
      {"MLocal", "Strain-rate sensitivity m in the neck, last probe"},
      {"MHomogeneous", "Strain-rate sensitivity m of the homogeneous part, last probe"},
      {"MAverage", "Average strain-rate sensitivity m, last probe"},
      {"Probes", "Number of completed probes"},
      {"SweepId", "Identity of the sweep (the same for all its shards)"},
      {"SweepPoints", "Number of points of the whole design"},
      {"ReferenceLoad_N", "Reference load"},
      {"PeakLoad_N", "Peak load"},
  };
  return titles;
}

// The names are CSVW datatypes. Text leaves the switch for the final return, which also gives the
// function a result after a switch without a default.
const char* Datatype(TResultType type) {
  switch (type) {
    case TResultType::Integer:
      return "integer";
    case TResultType::Real:
      return "double";
    case TResultType::Text:
      break;
  }
  return "string";
}

// Texts from the command line or the board may be any bytes: ill-formed UTF-8 as U+FFFD, as the
// state's command_line has it.
std::string Clean(const std::string& text) {
  return ValidUtf8(text);
}

ordered_json Paths(const std::vector<std::string>& paths) {
  ordered_json list = ordered_json::array();
  for (const std::string& path : paths) list.push_back(Clean(path));
  return list;
}

// The title comes from the first source that has one: the column's own Title, then the fixed
// titles, then the board cell of that name. With none of them the entry has no dc:title. A fixed
// title therefore wins even where a cell has the same name.
ordered_json Column(const TResultColumn& column) {
  ordered_json entry;
  entry["name"] = column.Name;
  entry["titles"] = column.Name;  // the header cell, as CSVW matches it
  const TBoardCell* cell = FindBoardCell(std::string_view(column.Name));
  std::string unit(column.Unit);
  if (!column.Title.empty()) {
    entry["dc:title"] = column.Title;
  } else if (const auto found = Titles().find(column.Name); found != Titles().end()) {
    entry["dc:title"] = found->second;
  } else if (cell) {
    // A swept parameter: the text typed into its cell, read by the cell as an integer or a real.
    entry["dc:title"] = std::string(cell->Meaning);
    // An array of two, column first and then row, the order in which Board.Cell takes them.
    entry["necksim:cell"] = {cell->Address.Column, cell->Address.Row};
    // The datatype below stays "string" for a swept column, because ResultColumns types it as Text
    // to keep the typed text. This annotation tells a reader which kind of number the text stands
    // for.
    entry["necksim:cell_type"] = cell->Reader == TCellReader::Integer ? "integer" : "real";
    // ResultColumns leaves a swept column's unit empty, so the unit has to come from the cell.
    unit = cell->Unit;
  }
  entry["datatype"] = Datatype(column.Type);
  // Matches WriteResultsCsvRow, which writes nothing between the commas for an empty value. An
  // empty text looks the same in the CSV and so reads as null too.
  entry["null"] = "";
  if (!unit.empty()) entry["schema:unitText"] = unit;
  return entry;
}
}  // namespace

// The table's own ending stays in the name: "a.csv" gives "a.csv-metadata.json", so "a.csv" and
// "a.jsonl" in one directory do not share a sidecar.
std::string ResultsMetadataPath(const std::string& table) {
  return table + "-metadata.json";
}

// Reads the board as it stands at the call, so call it before a point's values are typed in, or
// they would be recorded as fixed settings. After and FixedKnown are left to the caller.
void TakeFixedSettings(TResultsMetadata& metadata, const TProgram& program) {
  metadata.DecimalSeparator = program.Board.DecimalSeparator();
  metadata.Mode = program.Mode;
  // Without this a second call on the same metadata would append every cell again.
  metadata.Board.clear();
  for (const TBoardCell& cell : BoardCells)
    metadata.Board.emplace_back(std::string(cell.Name),
                                program.Board.Cell(cell.Address.Column, cell.Address.Row));
}

// An ordered_json keeps its keys in the order of insertion, so the order of the assignments here
// is the order of the fields in the file. Texts that may hold any bytes pass through Clean on
// their way in.
void WriteResultsMetadata(const TResultsMetadata& metadata, std::ostream& out) {
  const bool csv = metadata.Format == TResultsFormat::Csv;
  ordered_json root;
  root["@context"] = "http://www.w3.org/ns/csvw";
  root["url"] = Clean(metadata.Table);
  root["dc:title"] = metadata.Title;
  root["dc:creator"] = std::string("necksim ") + NECKSIM_VERSION;
  root["dc:created"] = metadata.Created;
  root["dc:format"] = csv ? "text/csv" : "application/jsonl";
  // A dialect describes CSV only, so a JSON Lines table gets none. Its comment prefix covers the
  // "# incomplete" line that WriteResultsCsvIncomplete puts at the end of a table cut short.
  if (csv) {
    root["dialect"] = {{"encoding", "utf-8"},
                       {"lineTerminators", {"\r\n"}},
                       {"header", true},
                       {"doubleQuote", true},
                       {"commentPrefix", "#"}};
  }
  ordered_json columns = ordered_json::array();
  for (const TResultColumn& column : metadata.Columns) columns.push_back(Column(column));
  // The double braces make an object with the one key "columns"; single braces would make an array
  // of the word and the list.
  root["tableSchema"] = {{"columns", columns}};

  root["necksim:format"] = ResultsMetadataFormat;
  root["necksim:version"] = NECKSIM_VERSION;
  root["necksim:columns_version"] = ResultColumnsVersion;
  if (!csv)
    root["necksim:jsonl"] =
        "one JSON object a line, keyed by the column names, null for an empty value";
  // Null says that no command line was recorded, which differs from an empty array, a command line
  // without arguments.
  if (metadata.CommandLine) {
    ordered_json arguments = ordered_json::array();
    for (const std::string& argument : *metadata.CommandLine) arguments.push_back(Clean(argument));
    root["necksim:command_line"] = arguments;
  } else {
    root["necksim:command_line"] = nullptr;
  }
  // Starting from object() makes an empty board {} in the file; a default ordered_json would be
  // written as null, which items() in ReadStudyDescription does not take for an empty object.
  ordered_json board = ordered_json::object();
  for (const auto& [name, text] : metadata.Board) board[name] = Clean(text);
  ordered_json after = ordered_json::array();
  for (const std::string& action : metadata.After) after.push_back(Clean(action));
  if (metadata.FixedKnown)
    root["necksim:fixed"] = {{"decimal_separator", std::string(1, metadata.DecimalSeparator)},
                             {"mode", std::string(ModeName(metadata.Mode))},
                             {"board", board},
                             {"after_values", after}};
  else
    root["necksim:fixed"] = nullptr;
  // Starts as an array so that a "single" design, which has no axes, writes [] and not null.
  ordered_json axes = ordered_json::array();
  for (const TResultsAxis& axis : metadata.Axes) {
    ordered_json values = ordered_json::array();
    for (const std::string& value : axis.Values) values.push_back(Clean(value));
    axes.push_back({{"name", axis.Name}, {"size", axis.Size}, {"values", values}});
  }
  // Seed and replicates go in as null first, which fixes their place among the keys and keeps them
  // present when unset. ReadStudyDescription relies on it for the seed: at("seed") throws when the
  // key is absent.
  ordered_json design = {
      {"kind", metadata.Design},
      {"points", metadata.Points},
      {"axes", axes},
      {"shard", {{"index", metadata.ShardIndex}, {"count", metadata.ShardCount}}},
      {"seed", nullptr},
      {"sweep_id", metadata.SweepId},
      {"replicates", nullptr}};
  // Assigning to a key that exists replaces its value in place, so the order above is kept.
  if (metadata.Seed) design["seed"] = *metadata.Seed;
  if (metadata.Replicates) design["replicates"] = *metadata.Replicates;
  root["necksim:design"] = design;
  // Unlike the seed, this key and the statistics below are left out altogether when there is
  // nothing to record.
  if (!metadata.MergedFrom.empty()) root["necksim:merged_from"] = Paths(metadata.MergedFrom);
  if (const auto& statistics = metadata.Statistics) {
    root["necksim:statistics"] = {{"summarised_from", Paths(statistics->Inputs)},
                                  {"grouped_by", {"point", "repeat"}},
                                  {"points", statistics->Points},
                                  {"quantiles", {0.05, 0.5, 0.95}},
                                  {"confidence_level", statistics->Level},
                                  {"bootstrap_from", statistics->BootstrapFrom},
                                  {"bootstrap_resamples", statistics->Resamples},
                                  {"bootstrap_seed", statistics->Seed}};
  }
  out << root.dump(2, ' ', false, ordered_json::error_handler_t::replace) << '\n';
}

std::optional<TResultsMetadata> ReadStudyDescription(std::istream& in) {
  // A syntax error gives a discarded value in place of an exception. That value is not an object,
  // so the test below returns none for it.
  const ordered_json root = ordered_json::parse(in, nullptr, /*allow_exceptions=*/false);
  if (!root.is_object() || root.value("necksim:format", "") != ResultsMetadataFormat)
    return std::nullopt;
  // A field of another type than the writer's makes the file not one of its sidecars.
  try {
    // Filled field by field and returned only at the end, so a sidecar that fails halfway gives
    // none and never a partly filled result.
    TResultsMetadata metadata;
    const ordered_json& fixed = root.at("necksim:fixed");
    // Only an explicit null means unknown settings. A missing key makes at() throw, and the file
    // is refused.
    metadata.FixedKnown = !fixed.is_null();
    if (metadata.FixedKnown) {
      const std::string separator = fixed.at("decimal_separator").get<std::string>();
      const std::optional<TMode> mode = ModeFromName(fixed.at("mode").get<std::string>());
      // The separator must be a single byte, since it goes into a char: "," passes, while "" and
      // ",." are refused, as is a mode name that ModeFromName does not know.
      if (separator.size() != 1 || !mode) return std::nullopt;
      metadata.DecimalSeparator = separator[0];
      metadata.Mode = *mode;
      // The items come in file order, so the board keeps the order TakeFixedSettings gave it.
      for (const auto& [name, text] : fixed.at("board").items())
        metadata.Board.emplace_back(name, text.get<std::string>());
      metadata.After = fixed.at("after_values").get<std::vector<std::string>>();
    }
    const ordered_json& design = root.at("necksim:design");
    metadata.Design = design.at("kind").get<std::string>();
    metadata.Points = design.at("points").get<std::int64_t>();
    for (const ordered_json& axis : design.at("axes"))
      metadata.Axes.push_back({axis.at("name").get<std::string>(),
                               axis.at("size").get<std::int64_t>(),
                               axis.at("values").get<std::vector<std::string>>()});
    metadata.ShardIndex = design.at("shard").at("index").get<std::int64_t>();
    metadata.ShardCount = design.at("shard").at("count").get<std::int64_t>();
    // The seed is read as unsigned 64-bit, the type it was written from, so values above the
    // signed range survive.
    if (!design.at("seed").is_null()) metadata.Seed = design.at("seed").get<std::uint64_t>();
    // Older sidecars do not record the replicates.
    if (design.contains("replicates") && !design.at("replicates").is_null())
      metadata.Replicates = design.at("replicates").get<std::int64_t>();
    metadata.SweepId = design.at("sweep_id").get<std::string>();
    return metadata;
  } catch (const ordered_json::exception&) {
    // Also reached when at() finds a key missing, as that exception has the same base class.
    return std::nullopt;
  }
}

// Searches the fixed titles only, so a swept parameter's name gives "" here although Column titles
// it from its cell.
std::string ResultColumnTitle(const std::string& name) {
  const auto found = Titles().find(name);
  return found == Titles().end() ? std::string() : found->second;
}

}  // namespace necksim
