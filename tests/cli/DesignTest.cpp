// SPDX-License-Identifier: GPL-3.0-or-later
// Sampling designs, specimen replicates and the statistics job end to end: a replicate's row and
// point files are the run with that many heterogeneity presses, the grid stays outermost, and bad
// designs are refused with exit status 2 and one line.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "BatchTestSupport.h"

namespace necksim {
namespace {

using nlohmann::json;
using TArguments = std::vector<std::string>;
using testing_support::ReadWhole;
using testing_support::RunBatchDriver;
using testing_support::TScratchDir;

// A blank or malformed line makes json::parse throw and so fails the test. A missing file gives no
// rows, which is why callers check the row count before they index.
std::vector<json> JsonLines(const std::string& path) {
  std::vector<json> rows;
  std::istringstream in(ReadWhole(path));
  for (std::string line; std::getline(in, line);) rows.push_back(json::parse(line));
  return rows;
}

// The first list is taken by value, so shared lists such as Board stay unchanged; the order is all
// of a, then all of b.
TArguments Joined(TArguments a, const TArguments& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The replicate study and the single runs compared with it both start from these settings; if one
// side lacked them, its rows would differ for that reason alone.
const TArguments Board = {"--set", "CycleLimit=300000", "--set", "ElongationTarget=100"};

// Two random points with three specimens each give six rows. Each row is then run again on its
// own, from the values the row itself reports, and the two rows are compared without the columns
// that tell where they belong.
TEST(Design, ReplicateRowsEqualRunsWithThatManyHeterogeneityPresses) {
  TScratchDir dir;
  const std::string table = dir / "replicates.jsonl";
  const auto result = RunBatchDriver(Joined(
      Board, {"--design", "random:2", "--vary", "Heterogeneity=uniform(20,80)", "--vary",
              "LoadingRate=loguniform(0.3,3)", "--seed", "3", "--replicates", "3", "--press",
              "heterogeneity", "--press", "curve", "--press", "execute", "--results", table}));
  ASSERT_EQ(result.Status, 0) << result.Err;
  const std::vector<json> rows = JsonLines(table);
  ASSERT_EQ(rows.size(), 6U);
  std::set<double> elongations;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const json& row = rows[i];
    // Points count from 0 and specimens from 1, with the specimen running fastest: row 4 is point
    // 1, specimen 2.
    EXPECT_EQ(row["point"], i / 3);
    EXPECT_EQ(row["specimen"], i % 3 + 1);
    EXPECT_EQ(row["StopCode"], "neck_rate");
    // Equal elongations collapse in the set, so its size at the end counts the distinct results.
    elongations.insert(row["Elongation"].get<double>());
    // The same point as a one-point grid whose script presses heterogeneity k times.
    TArguments single = Board;
    // The table holds varied values as text. Passing that text on unchanged gives the single run
    // exactly the same value, with no rounding through a double.
    single.insert(single.end(),
                  {"--sweep", "Heterogeneity=" + row["Heterogeneity"].get<std::string>(), "--sweep",
                   "LoadingRate=" + row["LoadingRate"].get<std::string>()});
    // Specimen 3 is what three presses in a row leave behind, so the number of presses must equal
    // the specimen number.
    for (int k = 0; k < row["specimen"].get<int>(); ++k)
      single.insert(single.end(), {"--press", "heterogeneity"});
    // A file of its own for each row, so at(0) below reads this run's row and no earlier one.
    const std::string one = dir / ("single-" + std::to_string(i) + ".jsonl");
    single.insert(single.end(), {"--press", "curve", "--press", "execute", "--results", one});
    ASSERT_EQ(RunBatchDriver(single).Status, 0);
    json expected = JsonLines(one).at(0);
    // These columns differ by design: the single run is a sweep of one point and was given no
    // replicates. Erasing a key that is absent does nothing, so one list serves both sides.
    for (const char* own : {"point", "specimen", "SweepId", "SweepPoints"}) {
      expected.erase(own);
    }
    json actual = row;
    for (const char* own : {"point", "specimen", "SweepId", "SweepPoints"}) actual.erase(own);
    // Comparing the dumped text is stricter than comparing values, as 1 and 1.0 differ in it. Keys
    // are sorted, so column order plays no part.
    EXPECT_EQ(actual.dump(), expected.dump()) << "row " << i;
  }
  // Three specimens are three different runs.
  EXPECT_EQ(elongations.size(), 6U);
}

// Two temperatures times three design points give six rows: the first three at 280, the last three
// at 300.
TEST(Design, RunsTheDesignAtEveryGridPointTheGridOutermost) {
  TScratchDir dir;
  const std::string table = dir / "crossed.jsonl";
  const auto result =
      RunBatchDriver({"--sweep", "BaseTemperature=280;300", "--design", "lhs:3", "--vary",
                      "Heterogeneity=uniform(10,40)", "--press", "heterogeneity", "--press",
                      "curve", "--press", "execute", "--results", table});
  ASSERT_EQ(result.Status, 0) << result.Err;
  const std::vector<json> rows = JsonLines(table);
  ASSERT_EQ(rows.size(), 6U);
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(rows[i]["point"], i);
    EXPECT_EQ(rows[i]["BaseTemperature"], i < 3 ? "280" : "300");
    // The design is drawn once and used again at the second temperature, so row 4 must have the
    // heterogeneity of row 1.
    EXPECT_EQ(rows[i]["Heterogeneity"], rows[i % 3]["Heterogeneity"]);
    // The count covers grid and design together, 2 times 3.
    EXPECT_EQ(rows[i]["SweepPoints"], 6);
    // The specimen column appears only when replicates are asked for.
    EXPECT_FALSE(rows[i].contains("specimen"));
  }
}

TEST(Design, RefusesBadDesignsWithExitTwoAndOneLine) {
  TScratchDir dir;
  // Completes each case to a command that would otherwise run, so that the refusal comes from the
  // design options under test.
  const TArguments script = {"--press", "heterogeneity", "--press",
                             "execute", "--results",     dir / "t.csv"};
  // Says is a fragment of the expected message, not the whole line. In the case varied twice, 2,1
  // is the same cell as Heterogeneity under its column,row name, so the check has to compare cells
  // and not the spelling of the options.
  const struct {
    TArguments Arguments;
    const char* Says;
  } cases[] = {
      {{"--design", "lhs:5", "--vary", "Heterogeneity=gauss(1,2)"}, "unknown distribution 'gauss'"},
      {{"--design", "lhs:5", "--vary", "Heterogeneity=uniform(80,10)"}, "needs a < b"},
      {{"--design", "lhs:0", "--vary", "Heterogeneity=uniform(10,80)"}, "at least 1 point"},
      {{"--design", "sobol:1000001", "--vary", "Heterogeneity=uniform(10,80)"},
       "over the design's limit"},
      {{"--design", "lhs:5", "--vary", "LoadingRate=loguniform(0,1)"}, "bounds above 0"},
      {{"--design", "lhs:5", "--vary", "Heterogeneity=uniform(10,80)", "--replicates", "0"},
       "--replicates '0'"},
      {{"--design", "lhs:5", "--vary", "Heterogeneity=uniform(10,80)", "--vary",
        "2,1=uniform(1,2)"},
       "Heterogeneity: varied twice"},
      {{"--sweep", "Heterogeneity=10;20", "--design", "lhs:5", "--vary",
        "Heterogeneity=uniform(10,80)"},
       "either swept or varied"},
      {{"--design", "lhs:5"}, "no --vary"},
      {{"--vary", "Heterogeneity=uniform(10,80)"}, "--vary goes with --design"},
      {{"--sweep", "Heterogeneity=10;20", "--seed", "4"}, "--seed and --scramble go with --design"},
      {{"--design", "lhs:5", "--vary", "Heterogeneity=uniform(10,80)", "--scramble"},
       "only a sobol or saltelli design is scrambled"},
      {{"--design", "lhs:5", "--vary", "Heterogeneity=uniform(10,80)", "--seed", "-1"},
       "--seed '-1'"},
      {{"--design", "lhs:5", "--vary", "Heterogeneity=uniform(10.5,80)"}, "needs whole bounds"},
  };
  for (const auto& c : cases) {
    const auto result = RunBatchDriver(Joined(c.Arguments, script));
    EXPECT_EQ(result.Status, 2) << c.Says;
    EXPECT_NE(result.Err.find(c.Says), std::string::npos) << result.Err;
    // One newline means one line: a refusal must not bring a second message with it.
    EXPECT_EQ(std::count(result.Err.begin(), result.Err.end(), '\n'), 1) << result.Err;
  }
  // Replicates need a heterogeneity press to draw the specimens.
  const auto noPress =
      RunBatchDriver({"--design", "lhs:2", "--vary", "Heterogeneity=uniform(1,2)", "--replicates",
                      "2", "--press", "execute", "--results", dir / "t.csv"});
  // Checked outside the table because the script shared there does press heterogeneity.
  EXPECT_EQ(noPress.Status, 2);
  EXPECT_NE(noPress.Err.find("presses heterogeneity nowhere"), std::string::npos) << noPress.Err;
}

// A specimen's point files (--point-outputs csv) lead with its point and specimen, as its rows do,
// and are the single run's with the same heterogeneity presses.
TEST(Design, PointCurvesOfReplicatesNameTheirSpecimen) {
  TScratchDir dir;
  const std::string points = dir / "points";
  // Point 1 of this sweep is the value 46, so its second specimen is the counterpart of the single
  // run below, which sets 46 and presses heterogeneity twice.
  const auto result =
      RunBatchDriver({"--mode", "rate", "--sweep", "Heterogeneity=20;46", "--replicates", "2",
                      "--press", "heterogeneity", "--press", "curve", "--press", "execute",
                      "--results", dir / "r.csv", "--point-dir", points, "--point-outputs", "csv"});
  ASSERT_EQ(result.Status, 0) << result.Err;
  const std::string single = dir / "single";
  ASSERT_EQ(RunBatchDriver({"--mode", "rate", "--set", "Heterogeneity=46", "--press",
                            "heterogeneity", "--press", "heterogeneity", "--press", "curve",
                            "--press", "execute", "--csv", single})
                .Status,
            0);
  for (const char* name : {"stress_strain.csv", "rate_sensitivity.csv"}) {
    // Directory names follow the numbering of the rows: the point from 0, padded to seven digits,
    // and the specimen from 1, padded to two.
    std::istringstream own(ReadWhole(points + "/point-0000001-specimen-02/" + name));
    std::istringstream alone(ReadWhole(single + "/" + name));
    std::string line, expected;
    // The header lines come first: the specimen's file has the two leading columns and then the
    // single run's header unchanged.
    ASSERT_TRUE(std::getline(own, line) && std::getline(alone, expected)) << name;
    EXPECT_EQ(line, "point,specimen," + expected) << name;
    std::size_t rows = 0;
    for (; std::getline(own, line) && std::getline(alone, expected); ++rows)
      EXPECT_EQ(line, "1,2," + expected) << name;
    // Without this, two files holding just their headers would pass as equal.
    EXPECT_GT(rows, 0U) << name;
    EXPECT_FALSE(std::getline(own, line) || std::getline(alone, expected)) << name;
  }
}

// The sweep writes eight rows, two points of four specimens, and the statistics job reduces them
// to one row for each point.
TEST(Design, StatisticsJobSummarisesEachPointsSpecimens) {
  TScratchDir dir;
  const std::string table = dir / "r.csv";
  ASSERT_EQ(
      RunBatchDriver(Joined(Board, {"--design", "lhs:2", "--vary", "Heterogeneity=uniform(20,60)",
                                    "--replicates", "4", "--press", "heterogeneity", "--press",
                                    "curve", "--press", "execute", "--results", table}))
          .Status,
      0);
  const std::string stats = dir / "s.jsonl";
  // The first path is the output and the one after it the table to read.
  const auto result = RunBatchDriver({"--statistics", stats, table});
  ASSERT_EQ(result.Status, 0) << result.Err;
  const std::vector<json> rows = JsonLines(stats);
  ASSERT_EQ(rows.size(), 2U);
  EXPECT_EQ(rows[1]["point"], 1);
  EXPECT_EQ(rows[1]["Specimens"], 4);
  // Stops are counted in a column named after the stop code; here all four specimens ended the
  // same way.
  EXPECT_EQ(rows[1]["Stops_neck_rate"], 4);
  EXPECT_EQ(rows[1]["Elongation_ci"], "t");
  EXPECT_LT(rows[1]["Elongation_ci_low"].get<double>(), rows[1]["Elongation_mean"].get<double>());
  // No seed was given, so the default is recorded and the intervals can be computed again.
  EXPECT_EQ(rows[1]["BootstrapSeed"], 0);
  // Its sidecar describes every column and names the study's replicates.
  const json sidecar = json::parse(ReadWhole(stats + "-metadata.json"));
  // The sidecar names its table by file name alone, without the scratch folder's path.
  EXPECT_EQ(sidecar["url"], "s.jsonl");
  EXPECT_EQ(sidecar["tableSchema"]["columns"].size(), rows[0].size());
  EXPECT_EQ(sidecar["necksim:design"]["replicates"], 4);
  EXPECT_EQ(sidecar["necksim:design"]["kind"], "lhs");

  // A sidecar that cannot be written: exit status 3, one line naming it; the table is written.
  const std::string blocked = dir / "b.csv";
  // A directory already holding the sidecar's name makes it impossible to open as a file, whatever
  // permissions the test runs with.
  std::filesystem::create_directory(blocked + "-metadata.json");
  const auto unwritten = RunBatchDriver({"--statistics", blocked, table});
  EXPECT_EQ(unwritten.Status, 3) << unwritten.Err;
  EXPECT_NE(unwritten.Err.find("cannot write '" + blocked + "-metadata.json'"), std::string::npos)
      << unwritten.Err;
  EXPECT_EQ(std::count(unwritten.Err.begin(), unwritten.Err.end(), '\n'), 1) << unwritten.Err;
  EXPECT_TRUE(std::filesystem::is_regular_file(blocked));

  const std::string incomplete = dir / "part.csv";
  // The appended line marks a sweep that stopped early. The rows above it are intact, so the
  // refusal must come from the mark.
  std::ofstream(incomplete) << ReadWhole(table) << "# incomplete: 1 of 2 points\r\n";
  // In turn: an input marked incomplete, an output whose extension names no table format, no input
  // table, and an option that does not belong to the statistics job.
  for (const TArguments& bad :
       {TArguments{"--statistics", stats, incomplete},
        TArguments{"--statistics", dir / "s.txt", table}, TArguments{"--statistics", stats},
        TArguments{"--jobs", "2", "--statistics", stats, table}}) {
    const auto refused = RunBatchDriver(bad);
    EXPECT_EQ(refused.Status, 2) << refused.Err;
    EXPECT_EQ(std::count(refused.Err.begin(), refused.Err.end(), '\n'), 1) << refused.Err;
  }
}

}  // namespace
}  // namespace necksim
