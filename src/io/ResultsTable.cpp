// SPDX-License-Identifier: GPL-3.0-or-later
#include "io/ResultsTable.h"

#include "io/JsonWriter.h"
#include "io/Units.h"
#include "platform/CommandError.h"
#include "simulation/Program.h"

namespace necksim {

namespace {
// The columns after the swept parameters, in order; MeaColumns follow in the m, E, A mode.
struct TFixedColumn {
  std::string_view Name;
  TResultType Type;
  // A view that ResultColumns passes on into TResultColumn without copying the text, so it must
  // point to storage that outlives the columns, as these literals do.
  std::string_view Unit;
};

// ResultRows fills its values by position, so a change of order or number here needs the same
// change there. The eight columns from repeat to StopMessage come from the repeat record and are
// left empty together when there is none.
constexpr TFixedColumn RunColumns[] = {
    {"Mode", TResultType::Text, ""},
    {"repeat", TResultType::Integer, ""},
    {"LoadingRate_1_s", TResultType::Real, "1/s"},
    {"Temperature_K", TResultType::Real, "K"},
    {"TimeStep_s", TResultType::Real, "s"},
    {"LastCycle", TResultType::Integer, ""},
    {"Elongation", TResultType::Real, ""},
    {"StopCode", TResultType::Text, ""},
    {"StopMessage", TResultType::Text, ""},
    {"ReferenceLoad_kG", TResultType::Real, "kG"},
    {"PeakLoad_kG", TResultType::Real, "kG"},
    {"PeakLoadCycle", TResultType::Integer, ""},
    {"NeckDiameter_mm", TResultType::Real, "mm"},
    {"Error", TResultType::Text, ""},
};

// The first five hold the last probe's values; Probes counts all probes of the run.
constexpr TFixedColumn MeaColumns[] = {
    {"MeasuredE_kG_mm2", TResultType::Real, "kG/mm^2"},
    {"MeasuredA_1_s", TResultType::Real, "1/s"},
    {"MLocal", TResultType::Real, ""},
    {"MHomogeneous", TResultType::Real, ""},
    {"MAverage", TResultType::Real, ""},
    {"Probes", TResultType::Integer, ""},
};

// Present in both modes, and the same on every row ResultRows makes in one call.
constexpr TFixedColumn IdentityColumns[] = {
    {"SweepId", TResultType::Text, ""},
    {"SweepPoints", TResultType::Integer, ""},
};

// Added in version 2 of the column set, after every column of version 1 so that the columns a
// reader found by position stay where they were: the loads in N beside their kG.
constexpr TFixedColumn NewtonColumns[] = {
    {"ReferenceLoad_N", TResultType::Real, "N"},
    {"PeakLoad_N", TResultType::Real, "N"},
};

// Searches from the newest press back. The pointer leads into program.Presses and holds only while
// that list is unchanged; null when Execute was never pressed.
const TPressRecord* LastExecute(const TProgram& program) {
  for (auto press = program.Presses.rbegin(); press != program.Presses.rend(); ++press)
    if (press->Command == TCommand::Execute) return &*press;
  return nullptr;
}

// Looks at presses of every command, oldest first, so an early error is reported even when a later
// Execute succeeded.
std::optional<std::string> FirstError(const TProgram& program) {
  for (const TPressRecord& press : program.Presses)
    if (press.Error) return press.Error;
  return std::nullopt;
}

// Keeps a missing text apart from an empty one: the first becomes null in JSON Lines, the second
// "".
TResultValue Text(const std::optional<std::string>& text) {
  if (text) return *text;
  return std::monostate{};
}
}  // namespace

// Compares exactly, case included, and gives the first place if a name occurs twice.
std::optional<std::size_t> ColumnIndex(const std::vector<TResultColumn>& columns,
                                       std::string_view name) {
  for (std::size_t i = 0; i < columns.size(); ++i)
    if (columns[i].Name == name) return i;
  return std::nullopt;
}

// With one swept parameter this gives 1 + 1 + 14 + 2 + 2 = 20 columns, and 26 in the Measure mode.
// The swept columns are Text whatever their cell reads, so the typed form is kept.
std::vector<TResultColumn> ResultColumns(const std::vector<std::string>& sweptNames, TMode mode) {
  std::vector<TResultColumn> columns;
  columns.push_back({"point", TResultType::Integer, ""});
  for (const std::string& name : sweptNames) columns.push_back({name, TResultType::Text, ""});
  // A generic lambda, because each table is an array of its own length and so of its own type.
  auto add = [&](const auto& fixed) {
    for (const TFixedColumn& column : fixed)
      columns.push_back({std::string(column.Name), column.Type, column.Unit});
  };
  add(RunColumns);
  if (mode == TMode::Measure) add(MeaColumns);
  add(IdentityColumns);
  add(NewtonColumns);
  return columns;
}

// Every row must have the length and order that ResultColumns gives for the same swept names and
// for program.Mode. With columns built for another mode, the values after Error would stand under
// the wrong names.
std::vector<TResultRow> ResultRows(const TProgram& program, std::int64_t point,
                                   const std::vector<TSweptValue>& swept,
                                   const TSweepIdentity& identity) {
  const TPressRecord* execute = LastExecute(program);
  // Only the last Execute press counts: if it left no run record, the run fields stay empty even
  // when an earlier press had one.
  const TRunRecord* run = execute && execute->Run ? &*execute->Run : nullptr;
  const TResultValue error = Text(FirstError(program));
  const TResultValue empty;

  // Builds one row by appending, so each branch must append as many values as its counterpart; one
  // too few would shift everything after it. A null repeat leaves the repeat's fields empty.
  auto row = [&](const TRepeatRecord* repeat) {
    TResultRow values;
    values.emplace_back(point);
    for (const auto& [name, text] : swept) values.emplace_back(text);
    values.emplace_back(std::string(ModeName(program.Mode)));
    if (repeat) {
      // The conversion to int64 makes the variant hold its integer alternative, which the writers
      // test for.
      values.emplace_back(std::int64_t{repeat->RepeatIndex});
      values.emplace_back(repeat->LoadingRate);
      values.emplace_back(repeat->Temperature);
      values.emplace_back(repeat->TimeStep);
      values.emplace_back(std::int64_t{repeat->LastCycle});
      values.emplace_back(repeat->Elongation);
      if (repeat->StopCode)
        values.emplace_back(std::string(StopCodeName(*repeat->StopCode)));
      else
        values.emplace_back(empty);
      values.emplace_back(Text(repeat->StopMessage));
    } else {
      // One for each value of the branch above, repeat to StopMessage.
      for (int i = 0; i < 8; ++i) values.emplace_back(empty);
    }
    if (run)
      values.emplace_back(run->ReferenceLoad);
    else
      values.emplace_back(empty);
    if (repeat && repeat->PeakLoad)
      values.emplace_back(*repeat->PeakLoad);
    else
      values.emplace_back(empty);
    if (repeat && repeat->PeakLoadCycle)
      values.emplace_back(std::int64_t{*repeat->PeakLoadCycle});
    else
      values.emplace_back(empty);
    if (repeat && repeat->NeckDiameter)
      values.emplace_back(*repeat->NeckDiameter);
    else
      values.emplace_back(empty);
    values.push_back(error);
    if (program.Mode == TMode::Measure) {
      // The values of the last probe, repeated on every row since probes belong to the run and not
      // to a repeat.
      if (run && !run->Probes.empty()) {
        const TProbeRecord& probe = run->Probes.back();
        values.emplace_back(probe.MeasuredE);
        values.emplace_back(probe.MeasuredA);
        values.emplace_back(probe.MLocal);
        values.emplace_back(probe.MHomogeneous);
        values.emplace_back(probe.MAverage);
      } else {
        for (int i = 0; i < 5; ++i) values.emplace_back(empty);
      }
      // A run without probes counts 0, while no run at all leaves the count empty.
      if (run)
        values.emplace_back(static_cast<std::int64_t>(run->Probes.size()));
      else
        values.emplace_back(empty);
    }
    values.emplace_back(identity.SweepId);
    values.emplace_back(identity.Points);
    if (run)
      values.emplace_back(run->ReferenceLoad * NewtonsPerKilogramForce);
    else
      values.emplace_back(empty);
    if (repeat && repeat->PeakLoad)
      values.emplace_back(*repeat->PeakLoad * NewtonsPerKilogramForce);
    else
      values.emplace_back(empty);
    return values;
  };

  std::vector<TResultRow> rows;
  if (run && !run->Repeats.empty()) {
    for (const TRepeatRecord& repeat : run->Repeats) rows.push_back(row(&repeat));
  } else {
    // A point without repeats still gets a row, so it stays visible in the table together with its
    // error.
    rows.push_back(row(nullptr));
  }
  return rows;
}

// A text without special characters is returned unchanged, spaces included. Otherwise 5" bar, say,
// becomes "5"" bar".
std::string CsvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted.push_back('"');
    quoted.push_back(c);
  }
  quoted.push_back('"');
  return quoted;
}

void WriteResultsCsvHeader(const std::vector<TResultColumn>& columns, std::ostream& out) {
  for (std::size_t i = 0; i < columns.size(); ++i)
    out << (i ? "," : "") << CsvField(columns[i].Name);
  out << "\r\n";
}

void WriteResultsCsvRow(const TResultRow& row, std::ostream& out) {
  // The comma depends on the position and not on the value, so an empty value still holds its
  // place: 1, empty, 3 gives 1,,3.
  for (std::size_t i = 0; i < row.size(); ++i) {
    if (i) out << ',';
    const TResultValue& value = row[i];
    if (const auto* integer = std::get_if<std::int64_t>(&value))
      out << *integer;
    else if (const auto* real = std::get_if<double>(&value))
      out << ShortestDouble(*real);
    else if (const auto* text = std::get_if<std::string>(&value))
      out << CsvField(*text);
  }
  out << "\r\n";
}

void WriteResultsCsvIncomplete(std::int64_t done, std::int64_t total, std::ostream& out) {
  // With done 3 and total 10 the line reads "# incomplete: 3 of 10"; the # is the comment prefix
  // the CSV metadata declares.
  out << "# incomplete: " << done << " of " << total << "\r\n";
}

void WriteResultsJsonRow(const std::vector<TResultColumn>& columns, const TResultRow& row,
                         std::ostream& out) {
  TJsonWriter json(out);
  json.BeginObject();
  // Stops at the shorter of the two, so a row that does not fit the columns cannot index past
  // either.
  for (std::size_t i = 0; i < row.size() && i < columns.size(); ++i) {
    json.Key(columns[i].Name);
    const TResultValue& value = row[i];
    if (const auto* integer = std::get_if<std::int64_t>(&value))
      json.Integer(*integer);
    else if (const auto* real = std::get_if<double>(&value))
      json.Number(*real);
    else if (const auto* text = std::get_if<std::string>(&value))
      json.String(*text);
    else
      json.Null();
  }
  json.EndObject();
  out << '\n';
}

// The object has none of the column names as keys, so a reader can tell it from a row by
// "incomplete".
void WriteResultsJsonIncomplete(std::int64_t done, std::int64_t total, std::ostream& out) {
  out << "{\"incomplete\": true, \"done\": " << done << ", \"total\": " << total << "}\n";
}

std::optional<TResultsFormat> ResultsFormatOf(std::string_view path) {
  auto endsWith = [&](std::string_view ending) {
    // The path must be longer than the ending, so ".csv" alone has no format. Case counts: "a.CSV"
    // has none either.
    return path.size() > ending.size() && path.substr(path.size() - ending.size()) == ending;
  };
  if (endsWith(".csv")) return TResultsFormat::Csv;
  if (endsWith(".jsonl")) return TResultsFormat::JsonLines;
  return std::nullopt;
}

}  // namespace necksim
