// SPDX-License-Identifier: GPL-3.0-or-later
// The batch driver end to end: options in, JSON, CSV and exit status out.

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "cli/BatchDriver.h"
#include "display/Texts.h"

namespace necksim {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// What a caller of the driver would see: the exit status and the two output streams.
struct TResult {
  int Status;
  std::string Out, Err;
};

// Runs the driver inside the test process with string streams in place of the standard ones. The
// arguments start with the first option; there is no program name before them.
TResult RunDriver(std::vector<std::string> arguments) {
  std::ostringstream out, err;
  const int status = RunBatch(arguments, out, err);
  return {status, out.str(), err.str()};
}

// Adds "--json -" at the end, which sends the state to the output stream, and parses all of it, so
// stray text there would make the parse throw. The status is checked with EXPECT because ASSERT
// needs a function returning void; a run with a failed command passes 1 as the expected status.
json RunJson(std::vector<std::string> arguments, int expectedStatus = 0) {
  arguments.push_back("--json");
  arguments.push_back("-");
  const TResult result = RunDriver(arguments);
  EXPECT_EQ(result.Status, expectedStatus) << result.Err;
  return json::parse(result.Out);
}

// Names a directory of its own for a test and removes it with its contents at the end. It does not
// create the directory: the driver or the test has to.
class TTempDir {
 public:
  // The process id keeps test processes running side by side apart, and the counter keeps several
  // directories of one process apart, e.g. necksim-cli-4711-0 and necksim-cli-4711-1. What an
  // earlier process with the same id left behind is removed.
  TTempDir()
      : Path(fs::temp_directory_path() /
             ("necksim-cli-" + std::to_string(::getpid()) + "-" + std::to_string(Count++))) {
    fs::remove_all(Path);
  }
  ~TTempDir() { fs::remove_all(Path); }
  fs::path Path;

 private:
  static inline int Count = 0;
};

TEST(TBatchDriverTest, FirstHeterogeneityPress) {
  const json state = RunJson({"--press", "heterogeneity"});
  EXPECT_EQ(state["format"], "necksim-state/1");
  EXPECT_EQ(state["mode"], -1);
  const json& profile = state["profile"];
  EXPECT_EQ(profile["SectionCount"], 40);
  // Sections are numbered from 1 and the array from 0: section 3 is deviations[2], the largest
  // value 46, and section 37 is deviations[36], the smallest value 0.
  EXPECT_EQ(profile["ThickestSection"], 3);
  EXPECT_EQ(profile["ThinnestSection"], 37);
  const std::vector<int> deviations = profile["Deviation"];
  // ASSERT, because the copy of the first 40 values below would run past the end of a shorter
  // array.
  ASSERT_EQ(deviations.size(), 200u);
  const std::vector<int> first40(deviations.begin(), deviations.begin() + 40);
  EXPECT_EQ(first40, (std::vector<int>{23, 34, 46, 32, 39, 38, 26, 23, 19, 24, 21, 13, 33, 9,
                                       31, 26, 27, 14, 17, 6,  12, 12, 18, 26, 19, 19, 24, 23,
                                       18, 33, 21, 22, 29, 16, 21, 11, 0,  11, 20, 28}));
  // The array has 200 places but only 40 sections are in use; the place after the last one still
  // holds 0.
  EXPECT_EQ(deviations[40], 0);

  const json& picture = state["specimen_picture"];
  // The two texts are the last operations of the picture, so they are found from its end, whatever
  // number of shapes comes before them.
  const json& dmin = picture[picture.size() - 2];
  const json& dr = picture[picture.size() - 1];
  EXPECT_EQ(dmin["op"], "text");
  EXPECT_EQ(dmin["brush"], "silver");
  EXPECT_EQ(dmin["x"], 25);
  EXPECT_EQ(dmin["y"], 64);
  EXPECT_EQ(dmin["text"],
            std::string(Texts::DiameterPrefix) + "5" + std::string(Texts::DiameterUnit));
  EXPECT_EQ(dr["brush"], "silver");
  EXPECT_EQ(dr["x"], 25);
  EXPECT_EQ(dr["y"], 47);
  // The 46 is the spread of the deviations listed above, 46 - 0.
  EXPECT_EQ(dr["text"],
            std::string(Texts::HeterogeneityPrefix) + "46" + std::string(Texts::HeterogeneityUnit));
  EXPECT_EQ(
      picture[0],
      json::parse(R"({"op":"rect","brush":"white","left":0,"top":0,"right":440,"bottom":120})"));
}

TEST(TBatchDriverTest, SecondPressContinuesTheRandomSequence) {
  const json state = RunJson({"--press", "heterogeneity", "--press", "profile"});
  // The thickest section is the fourth one here, deviations[3] = 46, where the first press gave
  // the third: the second press draws new numbers and does not start the sequence over.
  EXPECT_EQ(state["profile"]["ThickestSection"], 4);
  EXPECT_EQ(state["profile"]["ThinnestSection"], 36);
  const std::vector<int> deviations = state["profile"]["Deviation"];
  EXPECT_EQ(std::vector<int>(deviations.begin(), deviations.begin() + 5),
            (std::vector<int>{26, 33, 39, 46, 43}));
  ASSERT_EQ(state["presses"].size(), 2u);
  // The press was asked for as "profile" but is recorded as "heterogeneity": the two names stand
  // for one command.
  EXPECT_EQ(state["presses"][1]["command"], "heterogeneity");
  EXPECT_TRUE(state["presses"][1]["error"].is_null());
}

TEST(TBatchDriverTest, FullShapeBeforeAnyPress) {
  const json state = RunJson({});
  const json& charts = state["charts"];
  EXPECT_EQ(charts["Chart1"].size(), 6u);
  EXPECT_EQ(charts["Chart2"].size(), 7u);
  EXPECT_EQ(charts["Chart3"].size(), 10u);
  EXPECT_EQ(charts["Chart4"].size(), 14u);
  EXPECT_EQ(state["relaxation"]["CurveLength"], 0);
  // The table is written at its full length even while the curve is empty, so a reader must go by
  // CurveLength and not by the size of the array.
  EXPECT_EQ(state["relaxation"]["RelaxationTable"].size(), 2000u);
  EXPECT_EQ(state["labels"], json::parse(R"(["Label1","Label2","Label3","Label4","Label5"])"));
  ASSERT_EQ(state["notice_board"].size(), 1u);
  EXPECT_EQ(state["notice_board"][0]["text"], std::string(Texts::NoticeBoardTitle));
  EXPECT_EQ(state["notice_board"][0]["x"], 20);
  // The state lists the board row by row, board[row][column], while --set takes the column first.
  EXPECT_EQ(state["board"].size(), 12u);
  EXPECT_EQ(state["board"][0][0], "Назв\\вел-на\\ед.измер.");
  EXPECT_EQ(state["board"][3][1], "1.1");
  EXPECT_EQ(state["board"][7][4], "300");
  EXPECT_TRUE(state["presses"].empty());
  EXPECT_TRUE(state["specimen_picture"].empty());
}

TEST(TBatchDriverTest, DecimalSeparatorAppliesFromTheStartAndTheLastWins) {
  // The first comma of "2,5=0,05" parts column from row, and the one after the equals sign belongs
  // to the value. The cell is therefore board[5][2].
  const json state =
      RunJson({"--decimal-separator", ".", "--set", "2,5=0,05", "--decimal-separator", ","});
  EXPECT_EQ(state["decimal_separator"], ",");
  // The board's own initial text follows the last separator given, although that option comes
  // after the --set: with "." it would read 1.1.
  EXPECT_EQ(state["board"][3][1], "1,1");
  EXPECT_EQ(state["board"][5][2], "0,05");
  EXPECT_EQ(state["board"][5][3], "10000");
}

TEST(TBatchDriverTest, CommandErrorIsRecordedAndTheNextOptionApplied) {
  // The first --set empties the cell, so the first press fails; the second --set fills it again
  // and the next press succeeds. The exit status stays 1 all the same, because one failed command
  // is enough.
  const json state = RunJson(
      {"--set", "1,1=", "--press", "heterogeneity", "--set", "1,1=5", "--press", "heterogeneity"},
      1);
  ASSERT_EQ(state["presses"].size(), 2u);
  EXPECT_EQ(state["presses"][0]["error"], "'' is not a valid integer value.");
  EXPECT_EQ(state["presses"][0]["error_cell"], json::parse("[1,1]"));
  EXPECT_TRUE(state["presses"][1]["error"].is_null());
  EXPECT_TRUE(state["presses"][1]["error_cell"].is_null());
  EXPECT_EQ(state["board"][1][1], "5");
}

TEST(TBatchDriverTest, ExecuteRecordsItsRun) {
  const json state = RunJson({"--mode", "rate", "--set", "1,5=2", "--press", "heterogeneity",
                              "--press", "curve", "--press", "execute"});
  EXPECT_EQ(state["mode"], 0);
  // Each press has its own record, in the order given, so the run of the execute command is in the
  // third.
  const json& run = state["presses"][2]["run"];
  EXPECT_EQ(run["SteadyStrainIndex"], 644);
  EXPECT_EQ(run["ReferenceLoad"], 1314.404);
  EXPECT_EQ(run["PlotInterval"], 16);
  ASSERT_EQ(run["repeats"].size(), 2u);
  EXPECT_EQ(run["repeats"][0]["LastCycle"], 1400);
  // Doubles are compared exactly: JSON numbers are written with enough digits to read back the
  // same value, so even a changed order of the additions in the simulation can show here.
  EXPECT_EQ(run["repeats"][0]["Elongation"].get<double>(), 0.09022440000000194);
  EXPECT_EQ(run["repeats"][1]["LoadingRate"].get<double>(), 0.22000000000000003);
  EXPECT_EQ(run["repeats"][0]["StopMessage"], std::string(Texts::StopCycleLimit));
  EXPECT_TRUE(run["probes"].empty());
  EXPECT_EQ(state["relaxation"]["CurveLength"], 1000);
  EXPECT_EQ(state["relaxation"]["RelaxationTable"][0].get<double>(), 0.0008195061244864496);
  EXPECT_EQ(state["charts"]["Chart1"][0][0], json::parse("[1,-3]"));
}

// Every mode has a word and a number, and both must lead to the same value in the state.
TEST(TBatchDriverTest, ModeAliases) {
  for (const auto& [name, mode] : std::vector<std::pair<std::string, int>>{{"none", -1},
                                                                           {"-1", -1},
                                                                           {"rate", 0},
                                                                           {"0", 0},
                                                                           {"temperature", 1},
                                                                           {"1", 1},
                                                                           {"mea", 2},
                                                                           {"2", 2}}) {
    EXPECT_EQ(RunJson({"--mode", name})["mode"], mode) << name;
  }
}

TEST(TBatchDriverTest, CsvFilesPerChart) {
  TTempDir dir;
  // Neither of the two levels exists yet, so this also checks that --csv creates the whole path.
  const fs::path out = dir.Path / "nested" / "csv";
  const TResult result =
      RunDriver({"--press", "heterogeneity", "--press", "curve", "--csv", out.string()});
  ASSERT_EQ(result.Status, 0) << result.Err;
  for (const char* name : {"Chart1.csv", "Chart2.csv", "Chart3.csv", "Chart4.csv"})
    EXPECT_TRUE(fs::exists(out / name));
  std::ifstream chart1(out / "Chart1.csv");
  std::string line;
  std::getline(chart1, line);
  EXPECT_EQ(line, "series,x,y");
  std::getline(chart1, line);
  EXPECT_EQ(line, "0,1,-3");
  // Starts at 1 because the first data row has already been read above; the header is not counted.
  int rows = 1;
  while (std::getline(chart1, line)) ++rows;
  // Five series of 1000 points each, 1000 being the CurveLength that the curve command leaves.
  EXPECT_EQ(rows, 5 * 1000);
  std::ifstream chart2(out / "Chart2.csv");
  std::getline(chart2, line);
  EXPECT_EQ(line, "series,x,y");
  // Without an execute press Chart2 has no points, and its file ends after the header.
  EXPECT_FALSE(std::getline(chart2, line));
}

// --csv adds the stress–strain curves, and in the rate mode the rate-sensitivity table.
TEST(TBatchDriverTest, CsvStressStrainAlwaysAndRateSensitivityInTheRateMode) {
  for (const bool rate : {false, true}) {
    TTempDir dir;
    std::vector<std::string> arguments = {"--set",   "RepeatCount=2",  "--press", "heterogeneity",
                                          "--press", "curve",          "--press", "execute",
                                          "--csv",   dir.Path.string()};
    // Options are applied in the order given, so the mode has to stand before the presses it is
    // meant for.
    if (rate) arguments.insert(arguments.begin(), {"--mode", "rate"});
    const TResult result = RunDriver(arguments);
    ASSERT_EQ(result.Status, 0) << result.Err;
    std::ifstream curves(dir.Path / "stress_strain.csv");
    std::string line;
    std::getline(curves, line);
    EXPECT_EQ(line,
              "repeat,Cycle,EngineeringStrain,TrueStrain,EngineeringStress_MPa,TrueStress_MPa,"
              "Load_kG,Load_N,NeckDiameter_mm");
    // The text before the first comma is the repeat's number; the set keeps each number once,
    // however many cycles a repeat has.
    std::set<std::string> repeats;
    while (std::getline(curves, line)) repeats.insert(line.substr(0, line.find(',')));
    // RepeatCount is 2 in both passes, but only the rate mode carries out the second repeat.
    EXPECT_EQ(repeats, (rate ? std::set<std::string>{"1", "2"} : std::set<std::string>{"1"}));
    EXPECT_EQ(fs::exists(dir.Path / "rate_sensitivity.csv"), rate);
    if (!rate) continue;
    std::ifstream table(dir.Path / "rate_sensitivity.csv");
    int rows = 0;
    while (std::getline(table, line)) ++rows;
    // The header and one row for each of the two repeats.
    EXPECT_EQ(rows, 1 + 2);
  }
}

// Bad arguments and a piece of the message they must produce.
struct TUsageCase {
  std::vector<std::string> Arguments;
  std::string Mentions;
};

class TUsageErrorTest : public ::testing::TestWithParam<TUsageCase> {};

// Puts a sound press and a --csv in front of the bad arguments. If the driver worked while it read
// its options, these would leave output behind; the missing Chart1.csv and the empty output show
// that the whole line is checked before the first command runs.
TEST_P(TUsageErrorTest, ExitsWithTwoAndRunsNothing) {
  TTempDir dir;
  std::vector<std::string> arguments = GetParam().Arguments;
  arguments.insert(arguments.begin(),
                   {"--press", "heterogeneity", "--csv", (dir.Path / "csv").string()});
  const TResult result = RunDriver(arguments);
  EXPECT_EQ(result.Status, 2);
  EXPECT_TRUE(result.Out.empty());
  EXPECT_NE(result.Err.find(GetParam().Mentions), std::string::npos) << result.Err;
  // One newline means one message of one line: the driver stops at the first error and prints no
  // help text after it.
  EXPECT_EQ(std::count(result.Err.begin(), result.Err.end(), '\n'), 1);
  EXPECT_FALSE(fs::exists(dir.Path / "csv" / "Chart1.csv"));
}

// The --set cases mark the edges: column 0 and column 5 are outside, as are row 12 and row -1. The
// lone "--json" lacks its value because the test puts the other options before it, which leaves it
// last. The unwritable path is a usage error too, found before anything runs.
INSTANTIATE_TEST_SUITE_P(
    Table, TUsageErrorTest,
    ::testing::Values(
        TUsageCase{{"--frobnicate"}, "unknown option"},
        TUsageCase{{"--press", "run"}, "unknown command"},
        TUsageCase{{"--set", "0,1=5"}, "outside"}, TUsageCase{{"--set", "5,1=5"}, "outside"},
        TUsageCase{{"--set", "1,12=5"}, "outside"}, TUsageCase{{"--set", "1,-1=5"}, "outside"},
        TUsageCase{{"--set", "1;1=5"}, "malformed"}, TUsageCase{{"--set", "a,1=5"}, "malformed"},
        TUsageCase{{"--set", "1,1"}, "malformed"}, TUsageCase{{"--mode", "fast"}, "unknown mode"},
        TUsageCase{{"--json", "/nonexistent-dir/state.json"}, "cannot write"},
        TUsageCase{{"--decimal-separator", ";"}, "decimal-separator"},
        TUsageCase{{"--json"}, "needs a value"},
        TUsageCase{{"--version", "--press", "curve"}, "--version stands alone"},
        TUsageCase{{"--press", "curve", "--version"}, "--version stands alone"}));

TEST(TBatchDriverTest, HelpAndVersion) {
  const TResult help = RunDriver({"--help"});
  EXPECT_EQ(help.Status, 0);
  for (const char* option : {"--set", "--mode", "--press", "--json", "--csv", "--png",
                             "--decimal-separator", "--version"})
    EXPECT_NE(help.Out.find(option), std::string::npos) << option;
  const TResult version = RunDriver({"--version"});
  EXPECT_EQ(version.Status, 0);
  // rfind with start 0 can match only at the very beginning, so this asks whether the text starts
  // with the name and a space.
  EXPECT_EQ(version.Out.rfind("necksim ", 0), 0u);
}

// RunDriver hands the driver no renderer, so asking for pictures ends with the status of a usage
// error.
TEST(TBatchDriverTest, PngNeedsTheRenderer) {
  const TResult result = RunDriver({"--png", "out"});
  EXPECT_EQ(result.Status, 2);
}

TEST(TBatchDriverTest, JsonToAFile) {
  TTempDir dir;
  // Unlike --csv, --json does not create the directory of its file: a missing one is reported as
  // "cannot write".
  fs::create_directories(dir.Path);
  const fs::path file = dir.Path / "state.json";
  const TResult result = RunDriver({"--press", "heterogeneity", "--json", file.string()});
  ASSERT_EQ(result.Status, 0);
  std::ifstream in(file);
  EXPECT_EQ(json::parse(in)["profile"]["ThickestSection"], 3);
}

}  // namespace
}  // namespace necksim
