// SPDX-License-Identifier: GPL-3.0-or-later
// Parameter sweeps end to end: every row against the single batch run with the same options,
// the table whatever the thread count and the shard split, and the usage errors.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "BatchTestSupport.h"
#include "cli/BatchDriver.h"
#include "cli/GridOptions.h"
#include "cli/SweepPlan.h"

namespace necksim {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using TArguments = std::vector<std::string>;

using TResult = testing_support::TBatchResult;
using testing_support::RunBatchDriver;

// Runs the batch command line through RunBatchDriver and checks what a sweep writes. The fixture
// gives each test its own empty directory, so tables, shard parts and merged files stay apart
// between tests. Expected values are mostly not stored: a row is compared with the JSON state of a
// single run given the same options, and a table with a table made another way. The refusal tests
// look at the exit status, a fragment of the message and, in most loops, that no output file
// appeared.
class TSweepTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name together keep tests that run at the same time in separate
    // processes out of each other's files.
    Dir = fs::temp_directory_path() /
          ("necksim-sweep-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A directory left by an earlier process with the same id would add stray files to the tests
    // that count directory entries. Removing a path that does not exist is no error.
    fs::remove_all(Dir);
    fs::create_directories(Dir);
  }
  // GoogleTest calls this after a failed ASSERT too, so an aborted test also leaves nothing
  // behind.
  void TearDown() override { fs::remove_all(Dir); }

  // Only builds the name and creates nothing. Names with a subdirectory work as well, such as
  // "tables/real.csv".
  std::string Path(const std::string& name) const { return (Dir / name).string(); }

  // Binary mode keeps line ends as written, so comparing two results is a comparison byte for
  // byte. A file that cannot be opened reads as an empty string, hence the tests assert the run's
  // status before comparing contents.
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // One JSON document per line. A line that does not parse, an empty one included, throws and so
  // fails the test; a file that cannot be opened gives no rows.
  static std::vector<json> ReadJsonLines(const std::string& path) {
    std::vector<json> rows;
    std::ifstream in(path, std::ios::binary);
    for (std::string line; std::getline(in, line);) rows.push_back(json::parse(line));
    return rows;
  }

  fs::path Dir;
};

// The order counts: the state lists the presses in sequence, and the tests read the run of
// "execute" at index 2.
const TArguments Presses = {"--press", "heterogeneity", "--press", "curve", "--press", "execute"};

// The first list is taken by value, so joining onto a shared constant such as Presses leaves the
// constant unchanged. The order of the arguments is kept, which matters because a --set acts
// differently before and after the first --press.
TArguments Join(TArguments a, const TArguments& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The table column of each repeat-record field of the state.
const std::pair<const char*, const char*> RepeatColumns[] = {
    {"repeat", "RepeatIndex"},
    {"LoadingRate_1_s", "LoadingRate"},
    {"TimeStep_s", "TimeStep"},
    {"LastCycle", "LastCycle"},
    {"Elongation", "Elongation"},
    {"StopMessage", "StopMessage"},
    {"StopCode", "StopCode"},
    {"Temperature_K", "Temperature"},
    {"PeakLoad_kG", "PeakLoad"},
    {"PeakLoadCycle", "PeakLoadCycle"},
    {"NeckDiameter_mm", "NeckDiameter"},
};

// Each mode with its swept cells: 3 modes x 4 points, a point of each failing; 'x' is no
// number (no run record), a zero Young's modulus faults in the first cycle (a repeat cut short).
struct TModeCase {
  // Passed to --mode, expected back in the Mode column, and part of the results file's name.
  std::string Mode;
  // Extra options given alike to the sweep and to the single runs, so that the two differ only in
  // how the swept cells get their values.
  TArguments Base;
  // Two texts each, indexed 0 and 1 by the point arithmetic of the test. They stay text because a
  // cell takes what is typed, including something that is no number.
  std::vector<std::string> Heterogeneity, YoungModulus;
};
const TModeCase ModeCases[] = {
    {"none", {}, {"20", "46"}, {"10000", "x"}},
    {"rate", {"--set", "1,5=2"}, {"12", "46"}, {"10000", "0"}},
    {"mea", {}, {"30", "46"}, {"9000", "0"}},
};

// Runs a 2 x 2 sweep per mode, then repeats each point as a single run and walks through the
// sweep's rows in step with those runs. Numbers are compared without tolerance.
TEST_F(TSweepTest, EveryRowIsTheSingleRunsValuesBitForBit) {
  for (const TModeCase& mode : ModeCases) {
    SCOPED_TRACE(mode.Mode);
    // A file per mode, so that no mode can read the rows of the one before it.
    const std::string results = Path("r-" + mode.Mode + ".jsonl");
    const TArguments script = Join(Join({"--mode", mode.Mode}, mode.Base), Presses);
    // Three workers share four points, so points can finish out of order while the rows must still
    // come in point order.
    const TResult sweep = RunBatchDriver(Join(
        script, {"--sweep", "Heterogeneity=" + mode.Heterogeneity[0] + ";" + mode.Heterogeneity[1],
                 "--sweep", "3,5=" + mode.YoungModulus[0] + ";" + mode.YoungModulus[1], "--results",
                 results, "--jobs", "3"}));
    EXPECT_EQ(sweep.Status, 1) << sweep.Err;  // the failing points
    const std::vector<json> rows = ReadJsonLines(results);

    // Counts rows across all points of the mode. How many rows a point takes comes from its single
    // run, so a missing or surplus row shifts everything after it and is noticed.
    std::size_t at = 0;
    for (int point = 0; point < 4; ++point) {
      // The first swept parameter varies slowest. Point 2 takes Heterogeneity[2 / 2 = 1] and
      // YoungModulus[2 % 2 = 0]; in mode "none" that is "46" with "10000".
      const std::string heterogeneity = mode.Heterogeneity[point / 2];
      const std::string young = mode.YoungModulus[point % 2];
      // The same options as one batch run: the values typed before the first press.
      TArguments single = Join({"--mode", mode.Mode}, mode.Base);
      // Addresses are column,row: "2,1" is the Heterogeneity cell and "3,5" the YoungModulus cell,
      // the same ones the sweep fills.
      single = Join(single, {"--set", "2,1=" + heterogeneity, "--set", "3,5=" + young});
      single = Join(single, Presses);
      // "--json -" sends the state to standard output, which the test support returns in Out. The
      // status is not asserted here, because failing points belong to the grid.
      const TResult batch = RunBatchDriver(Join(single, {"--json", "-"}));
      const json state = json::parse(batch.Out);
      const json& execute = state["presses"][2];
      // Stays null when no press failed, which is also what the row's Error must then be.
      json firstError;
      for (const json& press : state["presses"])
        if (!press["error"].is_null()) {
          // The row carries the first error only; those of later presses are not looked at.
          firstError = press["error"];
          break;
        }
      // The presence check has to come first: operator[] on a const json requires the key to
      // exist.
      const bool hasRun = execute.contains("run") && !execute["run"].is_null();
      // A point takes one row per repeat and at least one. No run record gives 1, a record with an
      // empty repeat list gives max(0, 1) = 1, and two repeats give 2.
      const std::size_t repeats =
          hasRun ? std::max<std::size_t>(execute["run"]["repeats"].size(), 1) : 1;
      // The row index advances in the loop header, so the "continue" for a point without repeats
      // still moves past its row.
      for (std::size_t r = 0; r < repeats; ++r, ++at) {
        // ASSERT leaves the test here, before rows[at] would read past the end of a table that is
        // too short.
        ASSERT_LT(at, rows.size());
        const json& row = rows[at];
        SCOPED_TRACE("point " + std::to_string(point) + " repeat " + std::to_string(r));
        // Points are numbered from 0 over the whole grid.
        EXPECT_EQ(row["point"], point);
        // Swept columns hold the text that was typed, so they are compared as strings and not as
        // numbers.
        EXPECT_EQ(row["Heterogeneity"], heterogeneity);
        EXPECT_EQ(row["YoungModulus"], young);
        EXPECT_EQ(row["Mode"], mode.Mode);
        EXPECT_EQ(row["Error"].is_null() ? json() : row["Error"], firstError);
        // The single row of a point without repeats still names the point and its error, but its
        // repeat columns are null.
        if (!hasRun || execute["run"]["repeats"].empty()) {
          EXPECT_TRUE(row["repeat"].is_null());
          EXPECT_TRUE(row["Elongation"].is_null());
          continue;
        }
        const json& run = execute["run"];
        // The reference load belongs to the run, so each row of a point's repeats carries the same
        // value.
        EXPECT_EQ(row["ReferenceLoad_kG"].get<double>(), run["ReferenceLoad"].get<double>());
        const json& repeat = run["repeats"][r];
        for (const auto& [column, field] : RepeatColumns) {
          if (!repeat.contains(field)) {
            // Not in the run record yet: the column stays empty rather than guessed (StopCode
            // is told from the stop text meanwhile).
            if (std::string_view(column) != "StopCode") {
              EXPECT_TRUE(row[column].is_null()) << column;
            }
            continue;
          }
          EXPECT_EQ(row[column], repeat[field]) << column;
          // Fractional numbers are compared once more as doubles with exact equality. get<double>
          // throws if the column holds a string or null, so a number written as text would not
          // pass.
          if (repeat[field].is_number_float()) {
            EXPECT_EQ(row[column].get<double>(), repeat[field].get<double>()) << column;
          }
        }
        // The probe columns are checked in this mode only. Like the reference load they come from
        // the run, so they recur on each of its rows.
        if (mode.Mode == "mea") {
          EXPECT_EQ(row["Probes"], run["probes"].size());
          if (!run["probes"].empty()) {
            // With several probes the row shows the last one, while the Probes column gives their
            // number.
            const json& probe = run["probes"].back();
            // The first element spells out std::pair so that the type of the list can be deduced;
            // the braces after it convert to that type.
            for (const auto& [column, field] : {std::pair{"MeasuredE_kG_mm2", "MeasuredE"},
                                                {"MeasuredA_1_s", "MeasuredA"},
                                                {"MLocal", "MLocal"},
                                                {"MHomogeneous", "MHomogeneous"},
                                                {"MAverage", "MAverage"}})
              EXPECT_EQ(row[column].get<double>(), probe[field].get<double>()) << column;
          }
        }
      }
    }
    // The loop above notices a table that is too short; this notices one with rows left over.
    EXPECT_EQ(at, rows.size());
  }
}

// Takes the table of one worker as the reference and demands the same bytes from other worker
// counts, then the same from shards merged back together.
TEST_F(TSweepTest, TheTableIsTheSameWhateverTheThreadsAndShards) {
  // The grid has 4 x 3 x 2 = 24 points: 0:60:4 gives 0, 20, 40, 60, the logarithmic 0.5:2:3 gives
  // 0.5, 1, 2, and the list gives two section counts. The option "1,5=2" makes each point run two
  // repeats.
  const TArguments sweep = Join(Join({"--mode", "rate", "--set", "1,5=2"}, Presses),
                                {"--sweep", "Heterogeneity=0:60:4", "--sweep",
                                 "LoadingRate=0.5:2:3:log", "--sweep", "SectionCount=10;40"});
  const std::string reference = Path("jobs1.csv");
  ASSERT_EQ(RunBatchDriver(Join(sweep, {"--results", reference, "--jobs", "1"})).Status, 0);
  const std::string table = Read(reference);
  // One header line plus 24 points with 2 repeats each makes 49 lines. The count ensures that the
  // comparisons below are about a full table.
  ASSERT_EQ(std::count(table.begin(), table.end(), '\n'), 1 + 24 * 2);
  // 64 workers are more than the 24 points, so some have nothing to do. If the machine's processor
  // count equals another entry, the same file is simply written again.
  for (const std::string& jobs : TArguments{"2", std::to_string(AvailableProcessors()), "64"}) {
    const std::string path = Path("jobs" + jobs + ".csv");
    ASSERT_EQ(RunBatchDriver(Join(sweep, {"--results", path, "--jobs", jobs})).Status, 0);
    EXPECT_EQ(Read(path), table) << "--jobs " << jobs;
  }
  // Both formats are needed because their parts join differently: a CSV part starts with a header
  // line, a JSON Lines part directly with a row.
  for (const std::string format : {"csv", "jsonl"}) {
    const std::string whole = Path("whole." + format);
    ASSERT_EQ(RunBatchDriver(Join(sweep, {"--results", whole})).Status, 0);
    // 3 divides the 24 points evenly and 5 does not. With 30 shards at least six hold no point;
    // those must still end with status 0 and give a part that merges.
    for (int shards : {1, 3, 5, 30}) {
      SCOPED_TRACE(format + ", " + std::to_string(shards) + " shards");
      // The option and the output path take the first two places, and the reversal below starts
      // behind them.
      TArguments merge = {"--merge-results", Path("merged." + format)};
      for (int i = 0; i < shards; ++i) {
        // Part names are used again for the next shard count, so the status is asserted for each
        // part to keep an older one from slipping into the merge.
        const std::string part = Path("part" + std::to_string(i) + "." + format);
        ASSERT_EQ(RunBatchDriver(Join(sweep, {"--results", part, "--shard",
                                              std::to_string(i) + "/" + std::to_string(shards)}))
                      .Status,
                  0);
        merge.push_back(part);
      }
      std::reverse(merge.begin() + 2, merge.end());  // the order of the files does not matter
      const TResult merged = RunBatchDriver(merge);
      ASSERT_EQ(merged.Status, 0) << merged.Err;
      // The merged file exists from the second shard count on, so this also shows that a merge
      // replaces an earlier output.
      EXPECT_EQ(Read(Path("merged." + format)), Read(whole));
    }
  }
}

// Makes one table from the test's own thread and one from a thread with another x87 precision,
// then compares the bytes.
TEST_F(TSweepTest, ThreadsInheritingAnotherPrecisionGiveTheSameTable) {
  const TArguments sweep = Join(Presses, {"--sweep", "Heterogeneity=10;46", "--sweep",
                                          "LoadingRate=0.3:1.7:3", "--jobs", "2"});
  ASSERT_EQ(RunBatchDriver(Join(sweep, {"--results", Path("plain.csv")})).Status, 0);
  // The workers inherit the x87 control word of the thread that starts the sweep: 53-bit
  // precision here. Each press sets the model's own.
  int status = -1;
  // A thread of its own confines the changed control word, which is per thread, so later tests
  // keep theirs.
  std::thread caller([&] {
    unsigned short precision53 = 0x027F;
    // fldcw loads a 16-bit word from memory, hence the unsigned short and the "m" constraint.
    asm volatile("fldcw %0" : : "m"(precision53));
    // The status is carried out by reference and checked after join(). An ASSERT in here would
    // return from the lambda only, and the join is what makes reading the variable free of a race.
    status = RunBatchDriver(Join(sweep, {"--results", Path("double.csv")})).Status;
  });
  caller.join();
  ASSERT_EQ(status, 0);
  EXPECT_EQ(Read(Path("double.csv")), Read(Path("plain.csv")));
}

// Builds shard tables that are good by themselves, then offers the merge wrong combinations,
// edited copies and finally a table marked incomplete. Each must end with status 2 and an error
// that names the reason.
TEST_F(TSweepTest, MergeRefusesTablesThatDoNotMakeOneSweep) {
  // Neighbouring points go to different shards, as the expected messages show: p0 lacks point 1
  // and p1 lacks point 0.
  const TArguments sweep = Join(Presses, {"--sweep", "Heterogeneity=10;20;30;40"});
  for (int i = 0; i < 2; ++i)
    ASSERT_EQ(RunBatchDriver(Join(sweep, {"--results", Path("p" + std::to_string(i) + ".csv"),
                                          "--shard", std::to_string(i) + "/2"}))
                  .Status,
              0);
  // Same parameter, same number of points and a fitting shard number; only the last value is 41
  // instead of 40. The merge has to compare the sweeps themselves, not just their sizes.
  ASSERT_EQ(RunBatchDriver(Join(Presses, {"--sweep", "Heterogeneity=10;20;30;41", "--results",
                                          Path("other.csv"), "--shard", "1/2"}))
                .Status,
            0);
  ASSERT_EQ(RunBatchDriver(Join(sweep, {"--results", Path("p0.jsonl"), "--shard", "0/2"})).Status,
            0);
  // Inputs are file names inside the test directory, and Says is a part of the message that must
  // appear.
  const struct {
    TArguments Inputs;
    std::string Says;
  } cases[] = {
      {{"p0.csv", "other.csv"}, "another sweep"},
      {{"p0.csv", "p1.csv", "p1.csv"}, "point 1 is found twice"},
      {{"p0.csv"}, "point 1 is missing"},
      {{"p1.csv"}, "point 0 is missing"},
      {{"p0.csv", "p0.jsonl"}, "not in the format"},
      {{"p0.csv", "nonexistent.csv"}, "cannot read"},
  };
  for (const auto& c : cases) {
    // The cases share one output name. As none of them may create it, the check at the end of each
    // loop cannot be upset by an earlier case.
    TArguments merge = {"--merge-results", Path("out.csv")};
    for (const std::string& input : c.Inputs) merge.push_back(Path(input));
    const TResult result = RunBatchDriver(merge);
    EXPECT_EQ(result.Status, 2) << c.Says;
    EXPECT_NE(result.Err.find(c.Says), std::string::npos) << result.Err;
    // One newline in the error text means the refusal is told in a single line, without a second
    // message after it.
    EXPECT_EQ(std::count(result.Err.begin(), result.Err.end(), '\n'), 1) << result.Err;
    EXPECT_FALSE(fs::exists(Path("out.csv")));
  }
  // Rows as a shard's table holds them, then edited: a row repeated (within its point or as
  // another point's), a byte that is not UTF-8, a count past std::int64_t.
  ASSERT_EQ(RunBatchDriver(Join(sweep, {"--results", Path("p1.jsonl"), "--shard", "1/2"})).Status,
            0);
  // Copies a table line by line through a callback. Binary streams and the newline put back after
  // getline keep everything the callback does not touch, a carriage return before the newline
  // included.
  const auto edited = [&](const std::string& from, const std::string& to, auto edit) {
    std::vector<std::string> lines;
    std::istringstream in(Read(Path(from)));
    for (std::string line; std::getline(in, line);) lines.push_back(line + "\n");
    edit(lines);
    std::ofstream out(Path(to), std::ios::binary);
    for (const std::string& line : lines) out << line;
  };
  // Replaces the first occurrence only. If the text is not there the ASSERT returns from this
  // lambda alone: the test is marked failed but runs on with the line unchanged.
  const auto replace = [](std::string& line, const std::string& from, const std::string& to) {
    const auto at = line.find(from);
    ASSERT_NE(at, std::string::npos) << line;
    line.replace(at, from.size(), to);
  };
  edited("p0.csv", "twice.csv", [](auto& lines) { lines.insert(lines.begin() + 2, lines[1]); });
  // Here the last row is copied to the end of the file.
  edited("p0.jsonl", "twice.jsonl", [](auto& lines) { lines.push_back(lines.back()); });
  // The byte 0xFF occurs nowhere in valid UTF-8, so the row is invalid whatever stands around it.
  edited("p0.csv", "bytes.csv", [&](auto& lines) { replace(lines[1], "10", "1\xFF"); });
  edited("p0.jsonl", "bytes.jsonl",
         [&](auto& lines) { replace(lines[0], "\"none\"", "\"n\xFF\""); });
  // The number is 2^64 - 1. It is well-formed JSON and fits an unsigned 64-bit integer, but lies
  // above the signed maximum 9223372036854775807, so it takes a range check and not the parser to
  // refuse it.
  edited("p0.jsonl", "huge.jsonl",
         [&](auto& lines) { replace(lines[0], "\"point\":0", "\"point\":18446744073709551615"); });
  // Puts 100000 nested arrays in front of the point number, far beyond the limit of 64 levels that
  // the message names.
  edited("p0.jsonl", "deep.jsonl", [&](auto& lines) {
    replace(lines[0], "\"point\":0",
            "\"x\":" + std::string(100000, '[') + std::string(100000, ']') + ",\"point\":0");
  });
  // Output is part of the case because the format follows the file's extension and has to match
  // that of the inputs.
  const struct {
    std::string Output;
    TArguments Inputs;
    std::string Says;
  } edits[] = {
      {"out.csv", {"twice.csv", "p1.csv"}, "point 0, repeat 1 is found twice"},
      {"out.jsonl", {"twice.jsonl", "p1.jsonl"}, "repeat 1 is found twice"},
      {"out.csv", {"bytes.csv", "p1.csv"}, "a row that is not valid UTF-8"},
      {"out.jsonl", {"bytes.jsonl", "p1.jsonl"}, "a row that is not valid UTF-8"},
      {"out.jsonl", {"huge.jsonl", "p1.jsonl"}, "is not a sweep's results table"},
      {"out.jsonl", {"deep.jsonl", "p1.jsonl"}, "nested deeper than 64 levels"},
  };
  for (const auto& c : edits) {
    TArguments merge = {"--merge-results", Path(c.Output)};
    for (const std::string& input : c.Inputs) merge.push_back(Path(input));
    const TResult result = RunBatchDriver(merge);
    EXPECT_EQ(result.Status, 2) << c.Says;
    EXPECT_NE(result.Err.find(c.Says), std::string::npos) << result.Err;
    EXPECT_EQ(std::count(result.Err.begin(), result.Err.end(), '\n'), 1) << result.Err;
    EXPECT_FALSE(fs::exists(Path(c.Output))) << c.Says;
  }
  // A table whose sweep stopped early.
  std::ofstream(Path("p1.csv"), std::ios::app) << "# incomplete: 1 of 2\r\n";
  // The stream that appended the marker was a temporary, closed at the end of its statement, so
  // the merge reads the complete file. This case comes last because the ones before it need p1.csv
  // unmarked.
  const TResult incomplete =
      RunBatchDriver({"--merge-results", Path("out.csv"), Path("p0.csv"), Path("p1.csv")});
  EXPECT_EQ(incomplete.Status, 2);
  EXPECT_NE(incomplete.Err.find("stopped early"), std::string::npos) << incomplete.Err;
}

// Each faulty option is added to a script that would otherwise run. Status 2 and the absence of a
// results file show that it was refused before a table was begun.
TEST_F(TSweepTest, BadSweepsAreUsageErrorsBeforeAnythingRuns) {
  // Some refusals depend on numbers: 0:10:4 steps by 10/3, which an integer cell cannot take, and
  // two axes of 5000 make 25000000 points, over the limit of 10000000 although each axis alone is
  // within its own. "2,1" names the same cell as Heterogeneity, hence "swept twice".
  const struct {
    TArguments Arguments;
    std::string Says;
  } cases[] = {
      {{"--sweep", "Heterogenity=1;2"}, "unknown parameter 'Heterogenity'"},
      {{"--sweep", "0,1=1;2"}, "holds no parameter"},
      {{"--sweep", "Heterogeneity="}, "no values"},
      {{"--sweep", "Heterogeneity"}, "expected NAME=VALUES"},
      {{"--sweep", "Heterogeneity=1;;2"}, "empty value"},
      {{"--sweep", "LoadingRate=1:2"}, "malformed range"},
      {{"--sweep", "LoadingRate=1:2:3:lin"}, "malformed range"},
      {{"--sweep", "LoadingRate=a:2:3"}, "malformed range start"},
      {{"--sweep", "LoadingRate=1:2:x"}, "malformed range count"},
      {{"--sweep", "LoadingRate=1:2:0"}, "at least 1"},
      {{"--sweep", "LoadingRate=1:2:1"}, "count 1"},
      {{"--sweep", "LoadingRate=0:2:3:log"}, "above 0"},
      {{"--sweep", "Heterogeneity=0:10:4"}, "is an integer"},
      {{"--sweep", "LoadingRate=1:2:20000000"}, "over the grid's limit"},
      {{"--sweep", "LoadingRate=1:2:5000", "--sweep", "YoungModulus=1:2:5000"},
       "more than 10000000 points"},
      {{"--sweep", "Heterogeneity=1;2", "--sweep", "2,1=3"}, "swept twice"},
      {{"--sweep", "Heterogeneity=1;2", "--shard", "3/2"}, "0 <= I < K"},
      {{"--sweep", "Heterogeneity=1;2", "--shard", "1"}, "0 <= I < K"},
      {{"--sweep", "Heterogeneity=1;2", "--jobs", "0"}, "--jobs '0'"},
      {{"--sweep", "Heterogeneity=1;2", "--json", "-"}, "do not go with --sweep"},
      {{"--sweep", "Heterogeneity=1;2", "--csv", "out"}, "do not go with --sweep"},
      {{"--sweep", "Heterogeneity=1;2", "--set", "2,1=9"}, "overwrite the swept Heterogeneity"},
      {{"--shard", "0/2"}, "go with --sweep"},
      {{"--sweep", "Heterogeneity=1;2", "--point-outputs", "csv"}, "goes with --point-dir"},
      {{"--sweep", "Heterogeneity=1;2", "--merge-results", "a.csv", "b.csv"}, "only option"},
      {{"--sweep", "Heterogeneity=\xFF;2"}, "--sweep Heterogeneity: the text is not valid UTF-8"},
      {{"--sweep", "Heterogeneity=1;2", "--sweep", "LoadingRate=1;\xC3("},
       "--sweep LoadingRate: the text is not valid UTF-8"},
      {{"--sweep", "Heterogeneity=1;2", "--results", Path("a.csv"), "--results", Path("b.csv")},
       "--results is given once"},
      {{"--sweep", "Heterogeneity=1;2", "--shard", "0/2", "--shard", "1/2"},
       "--shard is given once"},
  };
  const std::string results = Path("bad.csv");
  for (const auto& c : cases) {
    // The script presses first, so that a --set in the case comes after the first --press.
    TArguments arguments = Join(Presses, c.Arguments);
    // A case that brings its own --results keeps it alone; a further one would bring up the "given
    // once" error in place of the one under test.
    if (std::find(arguments.begin(), arguments.end(), "--results") == arguments.end())
      arguments = Join(arguments, {"--results", results});
    const TResult result = RunBatchDriver(arguments);
    EXPECT_EQ(result.Status, 2) << c.Says;
    EXPECT_NE(result.Err.find(c.Says), std::string::npos) << result.Err;
    EXPECT_EQ(std::count(result.Err.begin(), result.Err.end(), '\n'), 1) << result.Err;
    EXPECT_FALSE(fs::exists(results)) << c.Says;
  }
  // These are complete command lines, used as they stand, since the faults lie in the presses or
  // the results path that the loop above would have added.
  const struct {
    TArguments Arguments;
    std::string Says;
  } scripts[] = {
      {{"--sweep", "Heterogeneity=1;2", "--press", "heterogeneity", "--results", results},
       "needs --press execute"},
      {Join(Presses, {"--sweep", "Heterogeneity=1;2"}), "needs --results"},
      {Join(Presses, {"--sweep", "Heterogeneity=1;2", "--results", Path("r.txt")}),
       "must end in .csv or .jsonl"},
      {Join(Presses, {"--sweep", "Heterogeneity=1;2", "--results", Path("no/such/r.csv")}),
       "cannot write"},
  };
  for (const auto& c : scripts) {
    const TResult result = RunBatchDriver(c.Arguments);
    EXPECT_EQ(result.Status, 2) << c.Says;
    EXPECT_NE(result.Err.find(c.Says), std::string::npos) << result.Err;
  }
}

TEST_F(TSweepTest, RangesEndExactlyAndAreTypedWithTheBoardsSeparator) {
  // At the last index the range must give its stop value itself, without the rounding an
  // interpolation could add.
  EXPECT_EQ(RangeValue(0.1, 0.7, 7, false, 6), 0.7);
  // The step is start + span * i / (count - 1), here 3/6 of the way. The comparison is exact, so
  // even the order of multiplying and dividing is fixed by it.
  EXPECT_EQ(RangeValue(0.1, 0.7, 7, false, 3), 0.1 + (0.7 - 0.1) * 3.0 / 6.0);
  EXPECT_EQ(RangeValue(1e-3, 1e3, 7, true, 6), 1e3);
  // The logarithmic step multiplies the start by (stop / start)^(i / (count - 1)): 1e-3 *
  // (1e6)^(2/6) is about 0.1.
  EXPECT_EQ(RangeValue(1e-3, 1e3, 7, true, 2), 1e-3 * std::pow(1e3 / 1e-3, 2.0 / 6.0));
  // The start is written with a comma and the stop with a point. Both are read, while the texts
  // the axis produces use the separator it was given.
  const TGridAxis comma = ParseSweepAxis("LoadingRate=0,5:1.5:3", ',');
  ASSERT_EQ(comma.Size(), 3);
  EXPECT_EQ(comma.Text(0), "0,5");
  EXPECT_EQ(comma.Text(1), "1");
  EXPECT_EQ(comma.Text(2), "1,5");
  const TGridAxis integer = ParseSweepAxis("Heterogeneity=0:100:5", '.');
  // 0:100:5 steps by 25, and for an integer cell the text has no fraction.
  EXPECT_EQ(integer.Text(1), "25");
  EXPECT_EQ(integer.Cell().Name, "Heterogeneity");
  const TGridAxis list = ParseSweepAxis("1,3=1.5;abc", '.');  // by address, typed as given
  EXPECT_EQ(list.Cell().Name, "LoadingRate");
  // A list value is not converted when the axis is parsed. This lets a sweep type "x" into a cell
  // and report the failure in that point's row.
  EXPECT_EQ(list.Text(1), "abc");
  // A count of 1 is accepted when start and stop are equal; 1:2:1 is among the usage errors. With
  // one point, count - 1 would be 0 in the step formula.
  const TGridAxis one = ParseSweepAxis("LoadingRate=2:2:1", '.');
  ASSERT_EQ(one.Size(), 1);
  EXPECT_EQ(one.Text(0), "2");
}

TEST_F(TSweepTest, ACommaSeparatorSweepEqualsTheCommaBatchRun) {
  const std::string results = Path("comma.jsonl");
  // With a comma as the separator, 0,5:1,5:2 is a range of the two values 0,5 and 1,5.
  ASSERT_EQ(RunBatchDriver(Join(Presses, {"--decimal-separator", ",", "--sweep",
                                          "LoadingRate=0,5:1,5:2", "--results", results}))
                .Status,
            0);
  const std::vector<json> rows = ReadJsonLines(results);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]["LoadingRate"], "0,5");
  // In "1,3=0,5" the first comma separates column and row, and the one after the equals sign is
  // the decimal separator.
  const json state =
      json::parse(RunBatchDriver(Join({"--decimal-separator", ",", "--set", "1,3=0,5"},
                                      Join(Presses, {"--json", "-"})))
                      .Out);
  EXPECT_EQ(rows[0]["Elongation"].get<double>(),
            state["presses"][2]["run"]["repeats"][0]["Elongation"].get<double>());
}

TEST_F(TSweepTest, PointDirectoryHoldsEachPointsStateAndCharts) {
  // The test does not create this directory; the run has to.
  const std::string points = Path("points");
  ASSERT_EQ(
      RunBatchDriver(Join(Presses, {"--sweep", "Heterogeneity=10;46", "--results", Path("r.csv"),
                                    "--point-dir", points, "--point-outputs", "json,csv"}))
          .Status,
      0);
  // Files carry the point's index padded to seven digits. Index 1 is the second value, 46, which
  // the single run below sets in cell 2,1.
  const json state = json::parse(Read(points + "/point-0000001.json"));
  const json single =
      json::parse(RunBatchDriver(Join({"--set", "2,1=46"}, Join(Presses, {"--json", "-"}))).Out);
  // Only these parts of the state are compared, key by key, not the two documents as a whole.
  for (const char* key : {"board", "presses", "profile", "charts", "labels", "notice_board"})
    EXPECT_EQ(state[key], single[key]) << key;
  for (const char* chart : {"Chart1", "Chart2", "Chart3", "Chart4"})
    EXPECT_TRUE(fs::exists(points + "/point-0000000/" + chart + ".csv")) << chart;
  EXPECT_TRUE(fs::exists(points + "/point-0000000.json"));
  EXPECT_TRUE(fs::exists(points + "/point-0000000/series.csv"));  // as --csv writes them
  // The stress–strain curves lead with the point's index, so that the points' files join.
  const std::string curves = Read(points + "/point-0000001/stress_strain.csv");
  EXPECT_EQ(curves.substr(0, curves.find('\n')),
            "point,repeat,Cycle,EngineeringStrain,TrueStrain,EngineeringStress_MPa,"
            "TrueStress_MPa,Load_kG,Load_N,NeckDiameter_mm");
  // Points count from 0 and repeats from 1, so the second point's first row starts with "1,1,".
  EXPECT_EQ(curves.substr(curves.find('\n') + 1, 4), "1,1,");
  // Nothing else is left behind (no temporaries).
  EXPECT_EQ(std::distance(fs::directory_iterator(points), fs::directory_iterator()), 4);
}

// The table goes through the program's atomic writer: a symlinked destination keeps its link,
// a device is written directly, and a failed write is exit status 3 with one line.
TEST_F(TSweepTest, TheResultsTableIsWrittenLikeEveryOtherOutput) {
  fs::create_directories(Dir / "tables");
  // The target is relative to the link's own directory and does not exist yet, so the run must
  // create it through a dangling link.
  fs::create_symlink("tables/real.csv", Dir / "link.csv");
  ASSERT_EQ(RunBatchDriver(
                Join(Presses, {"--sweep", "Heterogeneity=10;46", "--results", Path("link.csv")}))
                .Status,
            0);
  EXPECT_TRUE(fs::is_symlink(Dir / "link.csv"));
  EXPECT_NE(Read(Path("tables/real.csv")).find("Heterogeneity"), std::string::npos);
  // A single entry means that no temporary file was left beside the real table.
  EXPECT_EQ(std::distance(fs::directory_iterator(Dir / "tables"), fs::directory_iterator()), 1);

  // The failing path is named with its control characters escaped, as for a single run.
  fs::create_symlink("/dev/full", Dir / "full\x1b.csv");
  // /dev/full is a Linux device on which each write fails with "No space left on device", which
  // gives a write error without filling a disk.
  const TResult full = RunBatchDriver(
      Join(Presses, {"--sweep", "Heterogeneity=10;46", "--results", Path("full\x1b.csv")}));
  EXPECT_EQ(full.Status, 3);
  // The message names the path as it was given, not the device the link leads to.
  EXPECT_NE(full.Err.find("necksim: cannot write '" + Path("full") +
                          "\\x1B.csv': No space left on device\n"),
            std::string::npos)
      << full.Err;
}

}  // namespace
}  // namespace necksim
