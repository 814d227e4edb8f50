// SPDX-License-Identifier: GPL-3.0-or-later
// What the batch driver says and returns about its outputs and presses: the exit status rule,
// the line for a press that ended with an error, usage errors found before anything is created.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

#include "BatchTestSupport.h"
#include "cli/BatchDriver.h"
#include "cli/ExitStatus.h"
#include "io/FdStream.h"

namespace necksim {
namespace {

namespace fs = std::filesystem;

using TResult = testing_support::TBatchResult;
using testing_support::RunBatchDriver;

// Interruption outranks a failed output, and a failed output outranks a failed press: with all
// three set the status is 130, and with the last two it is 3. The usage status 2 is checked apart
// because it is a constant and comes from no outcome.
TEST(TExitStatusTest, OneRuleInItsOrder) {
  struct TRow {
    TRunOutcome Outcome;
    int Status;
  };
  const TRow rows[] = {{{false, false, false}, 0},  {{false, false, true}, 1},
                       {{false, true, false}, 3},   {{false, true, true}, 3},
                       {{true, false, false}, 130}, {{true, true, true}, 130}};
  for (const TRow& row : rows)
    EXPECT_EQ(ExitStatus(row.Outcome), row.Status)
        << row.Outcome.Interrupted << row.Outcome.OutputFailed << row.Outcome.PressFailed;
  EXPECT_EQ(ExitUsageError, 2);
}

// The bad text is accepted by --set and found when the execute press reads the cell, hence status
// 1 and not the usage status 2. Cells are given as column,row, so 1,3 is column 1, row 3.
TEST(TBatchOutputTest, PressErrorIsOneLineOnStandardErrorAlways) {
  const TResult result = RunBatchDriver({"--set", "1,3=x", "--press", "execute"});
  EXPECT_EQ(result.Status, 1);
  EXPECT_TRUE(result.Out.empty());
  EXPECT_EQ(result.Err,
            "necksim: execute: 'x' is not a valid floating point value. (cell 1,3 LoadingRate)\n");
  // A fault of the arithmetic names no cell.
  const TResult fault = RunBatchDriver({"--press", "execute"});
  // Nothing was pressed before execute here; with heterogeneity and curve pressed first the
  // default board runs through.
  EXPECT_EQ(fault.Status, 1);
  EXPECT_EQ(fault.Err, "necksim: execute: Floating point division by zero.\n");
}

// Control bytes become \xNN, so a terminal can't act on them. C2 9B is the UTF-8 form of the
// control character U+009B and is shown by its code point, while the plain backslash at the end
// stays as it is.
TEST(TBatchOutputTest, UserTextInAnErrorIsEscaped) {
  const TResult result =
      RunBatchDriver({"--set", "1,3=\x1B]0;title\x07\xC2\x9B\\", "--press", "execute"});
  EXPECT_EQ(result.Status, 1);
  EXPECT_EQ(result.Err,
            "necksim: execute: '\\x1B]0;title\\x07\\u009B\\' is not a valid floating point "
            "value. (cell 1,3 LoadingRate)\n");
  // Usage errors go through the same escaping, though they arise while the options are read.
  const TResult usage = RunBatchDriver({"--mode", "\x1B[2J"});
  EXPECT_EQ(usage.Status, 2);
  EXPECT_EQ(usage.Err, "necksim: unknown mode '\\x1B[2J' (none, rate, temperature, mea)\n");
}

// json::parse throws on text after the value, so a summary line mixed into standard output would
// fail the test.
TEST(TBatchOutputTest, SummaryGoesToStandardErrorWhenTheJsonIsOnStandardOutput) {
  const TResult result = RunBatchDriver({"--press", "heterogeneity", "--json", "-", "--summary"});
  EXPECT_EQ(result.Status, 0);
  EXPECT_EQ(nlohmann::json::parse(result.Out)["presses"].size(), 1u);  // the JSON alone
  EXPECT_NE(result.Err.find("heterogeneity: ok"), std::string::npos) << result.Err;
  // With no JSON on standard output the summary takes that stream, and standard error stays empty.
  const TResult plain = RunBatchDriver({"--press", "heterogeneity", "--summary"});
  EXPECT_NE(plain.Out.find("heterogeneity: ok"), std::string::npos);
  EXPECT_TRUE(plain.Err.empty());
}

TEST(TBatchOutputTest, FailedStandardOutputExitsWithThree) {
  // The first list spells out its type; the bare braces after it take theirs from it.
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{"--help"},
                                                    {"--version"},
                                                    {"--press", "heterogeneity", "--json", "-"},
                                                    {"--press", "heterogeneity", "--summary"}}) {
    // Linux fails each write to /dev/full with ENOSPC, whose system text ends the expected line.
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    // RunBatch is called directly because RunBatchDriver collects output in string streams, which
    // would not fail.
    TFdOStream out(full);
    std::ostringstream err;
    EXPECT_EQ(RunBatch(arguments, out, err), 3) << arguments[0];
    EXPECT_EQ(err.str(), "necksim: cannot write standard output: No space left on device\n");
    ::close(full);
  }
}

// Arguments are appended to a common command line; Line is the whole expected standard error
// without its newline.
struct TUsageCase {
  std::vector<std::string> Arguments;
  std::string Line;
};

// GoogleTest prints a failing parameter with this operator, which it finds through the type's
// namespace. Arguments must not be empty, as front() needs an element.
std::ostream& operator<<(std::ostream& out, const TUsageCase& c) {
  return out << c.Arguments.front();
}

class TOutputUsageTest : public ::testing::TestWithParam<TUsageCase> {};

// Found before anything runs (the press that would fail prints nothing) and before anything is
// created (the CSV directory named first does not appear).
TEST_P(TOutputUsageTest, OneLineAndNothingCreated) {
  // The process id keeps test processes running side by side out of each other's directory.
  const fs::path csv = fs::temp_directory_path() / ("necksim-usage-" + std::to_string(::getpid()));
  // A directory left by an earlier process with the same id would make the last check fail.
  fs::remove_all(csv);
  std::vector<std::string> arguments = {"--csv", csv.string(), "--set",
                                        "1,3=x", "--press",    "execute"};
  arguments.insert(arguments.end(), GetParam().Arguments.begin(), GetParam().Arguments.end());
  const TResult result = RunBatchDriver(arguments);
  // Status 2 and not 1 shows that the options were refused before the execute press could fail on
  // 'x'.
  EXPECT_EQ(result.Status, 2);
  EXPECT_TRUE(result.Out.empty());
  EXPECT_EQ(result.Err, GetParam().Line + "\n");
  EXPECT_FALSE(fs::exists(csv));
  fs::remove_all(csv);
}

// The rows cover switches given a value, cell texts that are not UTF-8 (FF and FE occur in no
// UTF-8 text, C0 AF is an overlong form) and JSON paths that cannot be created. The name of 300
// letters exceeds the usual limit of 255 bytes, and /dev/null is no directory, so nothing can lie
// below it.
INSTANTIATE_TEST_SUITE_P(
    Table, TOutputUsageTest,
    ::testing::Values(
        TUsageCase{{"--summary=no"}, "necksim: --summary takes no value"},
        TUsageCase{{"--help=x"}, "necksim: --help takes no value"},
        TUsageCase{{"--version=1"}, "necksim: --version takes no value"},
        TUsageCase{{"--set", "1,1=\xFF\xFE"}, "necksim: --set 1,1: the text is not valid UTF-8"},
        TUsageCase{{"--set", "2,3=ab\xC0\xAF"}, "necksim: --set 2,3: the text is not valid UTF-8"},
        TUsageCase{{"--json", ""}, "necksim: cannot write '': No such file or directory"},
        TUsageCase{{"--json", "/proc/necksim.json"},
                   "necksim: cannot write '/proc/necksim.json': No such file or directory"},
        TUsageCase{{"--json", std::string(300, 'n')},
                   "necksim: cannot write '" + std::string(300, 'n') + "': File name too long"},
        TUsageCase{{"--json", "/dev/null/x\n.json"},
                   "necksim: cannot write '/dev/null/x\\x0A.json': Not a directory"}));

}  // namespace
}  // namespace necksim
