// SPDX-License-Identifier: GPL-3.0-or-later
// The results table: its columns, the rows taken from a program's run record (bit for bit) and
// the CSV and JSON Lines forms.

#include "io/ResultsTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <nlohmann/json.hpp>
#include <sstream>

#include "display/BoardCells.h"
#include "simulation/Commands.h"
#include "simulation/Program.h"

namespace necksim {
namespace {

using nlohmann::json;

// Runs small programs through RunScript and compares the table's rows with the record of their
// presses, then checks the text written for such rows. A row is a plain list of values without
// names, so a test builds the columns with the same parameter names and mode as the row and finds
// a value's place through Index. Int, Dbl, Str and Empty then read the value and check its type on
// the way. Doubles are compared with SameBits, because the table must not round what the run
// computed.
std::vector<std::string> Names(const std::vector<TResultColumn>& columns) {
  std::vector<std::string> names;
  for (const TResultColumn& column : columns) names.push_back(column.Name);
  return names;
}

// A fresh program as the batch run makes it, the cells typed, the commands pressed in order.
std::unique_ptr<TProgram> RunScript(TMode mode,
                                    const std::vector<std::pair<TCellAddress, std::string>>& cells,
                                    const std::vector<TCommand>& commands) {
  // The separator is set before the activation, and the mode and cells before the first press, so
  // that the presses work on the finished board.
  auto program = std::make_unique<TProgram>();
  program->Board.SetDecimalSeparator('.');
  FormActivate(*program);
  program->Mode = mode;
  for (const auto& [address, text] : cells)
    program->Board.SetCell(address.Column, address.Row, text);
  for (TCommand command : commands) Press(*program, command);
  return program;
}

// Execute comes last because it runs on the profile and the curve that the first two presses
// prepare.
const std::vector<TCommand> AllThree = {TCommand::Heterogeneity, TCommand::Curve,
                                        TCommand::Execute};

// std::get throws std::bad_variant_access when the value holds another type, so a number stored as
// a double or as text fails the test here.
std::int64_t Int(const TResultValue& value) {
  return std::get<std::int64_t>(value);
}
double Dbl(const TResultValue& value) {
  return std::get<double>(value);
}
// Returns a reference into the value, so the row must outlive its use.
const std::string& Str(const TResultValue& value) {
  return std::get<std::string>(value);
}
// An empty field is a monostate, distinct from a zero and from an empty text.
bool Empty(const TResultValue& value) {
  return std::holds_alternative<std::monostate>(value);
}

// Stricter than ==: 0.0 and -0.0 differ here, while a NaN equals its own copy.
bool SameBits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// A missing name marks the test as failed but does not end it: the caller goes on with column 0,
// the point number, so a later Str on that value throws as well.
std::size_t Index(const std::vector<TResultColumn>& columns, std::string_view name) {
  for (std::size_t i = 0; i < columns.size(); ++i)
    if (columns[i].Name == name) return i;
  ADD_FAILURE() << "no column " << name;
  return 0;
}

TEST(TResultsTableTest, ColumnsInOrderWithTypes) {
  // The parameter names come right after "point", in the order given. LoadingRate, the typed text,
  // and LoadingRate_1_s, the number the run used, stand side by side as separate columns.
  const auto columns = ResultColumns({"Heterogeneity", "LoadingRate"}, TMode::None);
  EXPECT_EQ(
      Names(columns),
      (std::vector<std::string>{
          "point",           "Heterogeneity", "LoadingRate",      "Mode",        "repeat",
          "LoadingRate_1_s", "Temperature_K", "TimeStep_s",       "LastCycle",   "Elongation",
          "StopCode",        "StopMessage",   "ReferenceLoad_kG", "PeakLoad_kG", "PeakLoadCycle",
          "NeckDiameter_mm", "Error",         "SweepId",          "SweepPoints", "ReferenceLoad_N",
          "PeakLoad_N"}));
  EXPECT_EQ(columns[0].Type, TResultType::Integer);
  EXPECT_EQ(columns[Index(columns, "PeakLoad_N")].Unit, "N");
  EXPECT_EQ(columns[1].Type, TResultType::Text);  // the typed text, as the board holds it
  EXPECT_EQ(columns[Index(columns, "LoadingRate_1_s")].Unit, "1/s");

  const auto mea = Names(ResultColumns({}, TMode::Measure));
  const std::vector<std::string> probeColumns = {"MeasuredE_kG_mm2", "MeasuredA_1_s", "MLocal",
                                                 "MHomogeneous",     "MAverage",      "Probes"};
  // The search finds the six names only as one unbroken run in this order.
  EXPECT_TRUE(std::search(mea.begin(), mea.end(), probeColumns.begin(), probeColumns.end()) !=
              mea.end());
  // The other modes lack exactly these six columns, so rows of different modes do not fit under
  // one header.
  for (TMode mode : {TMode::None, TMode::RateSeries, TMode::TemperatureSeries})
    EXPECT_EQ(ResultColumns({}, mode).size(), mea.size() - probeColumns.size());
}

TEST(TResultsTableTest, RowsAreTheRunRecordsValues) {
  const auto program = RunScript(TMode::RateSeries, {{Cells::RepeatCount, "3"}}, AllThree);
  const TRunRecord& run = *program->Presses.back().Run;
  ASSERT_EQ(run.Repeats.size(), 3u);
  const auto columns = ResultColumns({"RepeatCount"}, TMode::RateSeries);
  // Point number 7, the typed parameter, then the sweep's id and its number of points. They are
  // passed through to each row and need not match the program.
  const auto rows = ResultRows(*program, 7, {{"RepeatCount", "3"}}, {"abc", 12});
  ASSERT_EQ(rows.size(), 3u);
  // Row i belongs to repeat i of the run; the values of the point, the sweep and the reference
  // load repeat on each row.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const TResultRow& row = rows[i];
    const TRepeatRecord& repeat = run.Repeats[i];
    ASSERT_EQ(row.size(), columns.size());
    EXPECT_EQ(Int(row[0]), 7);
    EXPECT_EQ(Str(row[1]), "3");
    EXPECT_EQ(Str(row[Index(columns, "Mode")]), "rate");
    EXPECT_EQ(Int(row[Index(columns, "repeat")]), repeat.RepeatIndex);
    EXPECT_TRUE(SameBits(Dbl(row[Index(columns, "LoadingRate_1_s")]), repeat.LoadingRate));
    EXPECT_TRUE(SameBits(Dbl(row[Index(columns, "TimeStep_s")]), repeat.TimeStep));
    EXPECT_TRUE(SameBits(Dbl(row[Index(columns, "Elongation")]), repeat.Elongation));
    EXPECT_TRUE(SameBits(Dbl(row[Index(columns, "ReferenceLoad_kG")]), run.ReferenceLoad));
    EXPECT_EQ(Int(row[Index(columns, "LastCycle")]), repeat.LastCycle);
    EXPECT_EQ(Str(row[Index(columns, "StopCode")]), "cycle_limit");
    // The message is an optional in the record; a repeat that reached its cycle limit has one.
    EXPECT_EQ(Str(row[Index(columns, "StopMessage")]), *repeat.StopMessage);
    EXPECT_TRUE(Empty(row[Index(columns, "Error")]));
    EXPECT_EQ(Str(row[Index(columns, "SweepId")]), "abc");
    EXPECT_EQ(Int(row[Index(columns, "SweepPoints")]), 12);
    // The loads in N: the kG values times 9.80665, as the summary converts them.
    EXPECT_TRUE(SameBits(Dbl(row[Index(columns, "ReferenceLoad_N")]), run.ReferenceLoad * 9.80665));
    // The product must be formed as in the table, one multiplication by 9.80665; another way to
    // convert could differ in the last bit.
    EXPECT_TRUE(SameBits(Dbl(row[Index(columns, "PeakLoad_N")]), *repeat.PeakLoad * 9.80665));
  }
  // Fixes the count from 1 with a plain number, since the loop above compares the index only with
  // the record it came from.
  EXPECT_EQ(Int(rows[2][Index(columns, "repeat")]), 3);
}

TEST(TResultsTableTest, MeasureModeCarriesTheLastProbe) {
  const auto program = RunScript(TMode::Measure, {}, AllThree);
  const TRunRecord& run = *program->Presses.back().Run;
  // The last probe is read below, and back() on an empty list is undefined.
  ASSERT_FALSE(run.Probes.empty());
  const auto columns = ResultColumns({}, TMode::Measure);
  const auto rows = ResultRows(*program, 0, {});
  // One repeat gives one row, however many probes it made; the Probes column keeps their number.
  ASSERT_EQ(rows.size(), 1u);
  ASSERT_EQ(rows[0].size(), columns.size());
  const TProbeRecord& last = run.Probes.back();
  EXPECT_TRUE(SameBits(Dbl(rows[0][Index(columns, "MeasuredE_kG_mm2")]), last.MeasuredE));
  EXPECT_TRUE(SameBits(Dbl(rows[0][Index(columns, "MeasuredA_1_s")]), last.MeasuredA));
  EXPECT_TRUE(SameBits(Dbl(rows[0][Index(columns, "MLocal")]), last.MLocal));
  EXPECT_TRUE(SameBits(Dbl(rows[0][Index(columns, "MHomogeneous")]), last.MHomogeneous));
  EXPECT_TRUE(SameBits(Dbl(rows[0][Index(columns, "MAverage")]), last.MAverage));
  EXPECT_EQ(Int(rows[0][Index(columns, "Probes")]), static_cast<std::int64_t>(run.Probes.size()));
}

TEST(TResultsTableTest, APointWithoutARunHasOneRowWithEmptyRunFields) {
  // Execute refuses an unreadable loading rate before its run record opens.
  const auto failed = RunScript(TMode::Measure, {{Cells::LoadingRate, "abc"}}, AllThree);
  // With no run there are no repeats to make rows from, yet the point must still appear in the
  // table with its error.
  ASSERT_FALSE(failed->Presses.back().Run);
  const auto columns = ResultColumns({"LoadingRate"}, TMode::Measure);
  const auto rows = ResultRows(*failed, 3, {{"LoadingRate", "abc"}});
  ASSERT_EQ(rows.size(), 1u);
  ASSERT_EQ(rows[0].size(), columns.size());
  EXPECT_EQ(Str(rows[0][Index(columns, "Error")]), *failed->Presses.back().Error);
  EXPECT_EQ(Str(rows[0][Index(columns, "Mode")]), "mea");
  // The parameter column keeps the unreadable "abc", so the table shows which input failed.
  EXPECT_EQ(Str(rows[0][Index(columns, "LoadingRate")]), "abc");
  // Temperature_K and the probe columns are empty too: all these values come from the run, and the
  // row keeps its full width.
  for (std::string_view name : {"repeat", "LoadingRate_1_s", "LastCycle", "StopCode",
                                "ReferenceLoad_kG", "MeasuredE_kG_mm2", "Probes", "Temperature_K"})
    EXPECT_TRUE(Empty(rows[0][Index(columns, name)])) << name;

  // Leaving out Execute is no error: the single row has neither run values nor a message.
  const auto noExecute = RunScript(TMode::None, {}, {TCommand::Heterogeneity});
  const auto plain = ResultRows(*noExecute, 0, {});
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_TRUE(Empty(plain[0][Index(ResultColumns({}, TMode::None), "ReferenceLoad_kG")]));
  EXPECT_TRUE(Empty(plain[0][Index(ResultColumns({}, TMode::None), "Error")]));
}

TEST(TResultsTableTest, TheFirstErrorStandsOnEveryRow) {
  // The profile refuses one section; Execute still runs on the profile as it stands.
  const auto program = RunScript(TMode::RateSeries,
                                 {{Cells::SectionCount, "1"}, {Cells::RepeatCount, "2"}}, AllThree);
  const auto columns = ResultColumns({}, TMode::RateSeries);
  const auto rows = ResultRows(*program, 0, {});
  ASSERT_EQ(rows.size(), program->Presses.back().Run->Repeats.size());
  // The message comes from the first press, although the rows come from the run of the last one.
  for (const TResultRow& row : rows)
    EXPECT_EQ(Str(row[Index(columns, "Error")]), *program->Presses.front().Error);
}

TEST(TResultsTableTest, ARepeatCutShortHasNoStopCode) {
  // A zero YoungModulus faults in the first cycle, after the repeat opened.
  const auto program = RunScript(TMode::None, {{Cells::YoungModulus, "0"}}, AllThree);
  const auto columns = ResultColumns({}, TMode::None);
  const auto rows = ResultRows(*program, 0, {});
  // The repeat had opened before the fault, so the row describes it, with LastCycle 1, rather than
  // a point without a run.
  ASSERT_EQ(rows.size(), 1u);
  // An empty StopCode beside a filled Error tells a repeat broken by a fault from one that met a
  // stop condition.
  EXPECT_TRUE(Empty(rows[0][Index(columns, "StopCode")]));
  EXPECT_TRUE(Empty(rows[0][Index(columns, "StopMessage")]));
  EXPECT_EQ(Int(rows[0][Index(columns, "LastCycle")]), 1);
  EXPECT_EQ(Str(rows[0][Index(columns, "Error")]), *program->Presses.back().Error);
}

TEST(TResultsTableTest, CsvIsRfc4180WithShortestNumbers) {
  const auto columns = ResultColumns({"A"}, TMode::None);
  std::ostringstream out;
  // A comma in a column name forces quotes around it, just as in a cell.
  WriteResultsCsvHeader({{"point", TResultType::Integer, ""}, {"a,b", TResultType::Text, ""}}, out);
  // One value for each case: 0.1 is written with the fewest digits that read back to the same
  // double, the inner quote is doubled, the monostate leaves nothing between its commas, and "0,5"
  // is quoted for its decimal comma. The break inside a cell stays a bare \n, while rows end in
  // \r\n. The row's writer gets no columns, so matching widths is up to the caller.
  WriteResultsCsvRow({std::int64_t{-12}, 0.1, std::string("x\"y,z"), std::monostate{},
                      std::string("line\nbreak"), 1e300, std::string("0,5")},
                     out);
  // A closing line that starts with # marks a table whose sweep ended early, here after 3 of 9
  // points.
  WriteResultsCsvIncomplete(3, 9, out);
  EXPECT_EQ(out.str(),
            "point,\"a,b\"\r\n"
            "-12,0.1,\"x\"\"y,z\",,\"line\nbreak\",1e+300,\"0,5\"\r\n"
            "# incomplete: 3 of 9\r\n");
}

TEST(TResultsTableTest, JsonLinesReadBackToTheSameValues) {
  const auto program = RunScript(TMode::None, {{Cells::Heterogeneity, "30"}}, AllThree);
  const auto columns = ResultColumns({"Heterogeneity"}, TMode::None);
  const auto rows = ResultRows(*program, 5, {{"Heterogeneity", "30"}}, {"id", 6});
  std::ostringstream out;
  WriteResultsJsonRow(columns, rows[0], out);
  WriteResultsJsonIncomplete(1, 6, out);
  std::istringstream in(out.str());
  std::string line;
  ASSERT_TRUE(std::getline(in, line));
  const json row = json::parse(line);
  // Equal sizes show that no column was dropped and that no two share a name, as a JSON object
  // keeps one value per key.
  EXPECT_EQ(row.size(), columns.size());
  EXPECT_EQ(row["point"], 5);
  // Still a string and not the number 30, because parameter columns hold the typed text.
  EXPECT_EQ(row["Heterogeneity"], "30");
  // An empty value is written as null, so each row has the same keys.
  EXPECT_TRUE(row["Error"].is_null());
  EXPECT_TRUE(row["Temperature_K"].is_null() || row["Temperature_K"].is_number());
  const double elongation = row["Elongation"].get<double>();
  // The number passes through text and back without losing a bit.
  EXPECT_TRUE(SameBits(elongation, program->Presses.back().Run->Repeats[0].Elongation));
  // Looked up in the raw line because the parsed object sorts its keys and loses the written
  // order. Position 2 is right after the opening brace and quote.
  EXPECT_EQ(line.find("point"), 2u);  // the columns in order: point first
  ASSERT_TRUE(std::getline(in, line));
  // Comparing parsed values leaves the order of keys and the spacing of this line open.
  EXPECT_EQ(json::parse(line), json::parse(R"({"incomplete": true, "done": 1, "total": 6})"));
}

TEST(TResultsTableTest, FormatByEnding) {
  EXPECT_EQ(ResultsFormatOf("a/b.csv"), TResultsFormat::Csv);
  EXPECT_EQ(ResultsFormatOf("b.jsonl"), TResultsFormat::JsonLines);
  // The whole ending counts: ".json" is not taken for ".jsonl", and a name that is nothing but the
  // ending has no format either.
  EXPECT_EQ(ResultsFormatOf("b.json"), std::nullopt);
  EXPECT_EQ(ResultsFormatOf(".csv"), std::nullopt);
}

}  // namespace
}  // namespace necksim
