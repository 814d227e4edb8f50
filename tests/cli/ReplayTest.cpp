// SPDX-License-Identifier: GPL-3.0-or-later
// necksim --replay: a saved state's actions performed again give the saved state in every field
// but its provenance; bad states and misplaced options are refused before anything runs.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <variant>

#include "BatchTestSupport.h"
#include "io/StateWriter.h"
#include "simulation/Actions.h"
#include "simulation/Commands.h"
#include "support/StopAfter.h"

namespace necksim {
namespace {

using nlohmann::json;
using support::TStopAfter;
using testing_support::ReadWhole;
using testing_support::RunBatchDriver;
using testing_support::TBatchResult;
using testing_support::TScratchDir;

// Exactly the fields a replay is allowed to change.
json WithoutProvenance(json state) {
  // The presence check comes before the erasing; without it a state that had lost one of these
  // fields would compare as equal.
  for (const char* field : {"necksim_version", "created", "command_line"}) {
    EXPECT_TRUE(state.contains(field)) << field;
    state.erase(field);
  }
  return state;
}

// Replays `saved` (with `more` options after the replay) and returns the replayed state.
json Replayed(const std::string& saved, std::vector<std::string> more = {},
              int expectedStatus = -1) {
  // The replay goes first because it is refused after an action. The state is then written to
  // standard output, from which it is parsed below.
  std::vector<std::string> arguments{"--replay", saved};
  arguments.insert(arguments.end(), more.begin(), more.end());
  arguments.insert(arguments.end(), {"--json", "-"});
  const TBatchResult result = RunBatchDriver(arguments);
  // A negative expectedStatus leaves the status unchecked.
  if (expectedStatus >= 0) {
    EXPECT_EQ(result.Status, expectedStatus) << result.Err;
  }
  // Parsing throws when the replay was refused and printed nothing, so the calling test fails
  // here.
  return json::parse(result.Out);
}

// Name becomes part of the test's name, so it must be unique and made of letters, digits and
// underscores. Status is what both the original run and its replay must return. An argument
// RUN_FILE is replaced by the path of a run file that the test writes.
struct TBatchScript {
  std::string Name;
  std::vector<std::string> Arguments;
  int Status = 0;
};

class TReplayBatchStateTest : public ::testing::TestWithParam<TBatchScript> {};

TEST_P(TReplayBatchStateTest, GivesTheSavedStateButItsProvenance) {
  TScratchDir dir;
  // Written for each script but read by the one that loads it. Its numbers use the comma, as in
  // 7,5, so that script also passes --decimal-separator.
  const std::string runFile =
      dir.File("run.json",
               R"({"format": "necksim-run/1", "decimal_separator": ",", "mode": "temperature",
          "parameters": {"TemperatureStep": "7,5", "RepeatCount": "2", "CycleLimit": "900"}})");
  // The parameter is constant, so the placeholder is replaced in a copy.
  std::vector<std::string> arguments = GetParam().Arguments;
  for (std::string& argument : arguments)
    if (argument == "RUN_FILE") argument = runFile;
  const std::string saved = dir / "saved.json";
  arguments.insert(arguments.end(), {"--json", saved});
  const TBatchResult original = RunBatchDriver(arguments);
  // A script whose press fails ends with 1 and still writes its state, which is then replayed like
  // the others.
  ASSERT_EQ(original.Status, GetParam().Status) << original.Err;

  const json expected = json::parse(ReadWhole(saved));
  const json replayed = Replayed(saved, {}, GetParam().Status);
  // Guards against a hollow pass: with no recorded actions there would be nothing to replay.
  EXPECT_FALSE(expected["actions"].empty());
  // The comparison covers the dumped text of the whole state, including the errors of failed
  // presses, and not just the final board.
  EXPECT_EQ(WithoutProvenance(replayed).dump(), WithoutProvenance(expected).dump());
  // The command line is the replay's own; the saved one is not carried over.
  EXPECT_EQ(replayed["command_line"], json::array({"--replay", saved, "--json", "-"}));
}

// In the script that fails and goes on, CycleLimit=x breaks the first execute. The later presses
// still run, and the status stays 1 because one press failed. The last script has texts that must
// survive JSON unchanged: Cyrillic letters, outer spaces, a tab, a backslash and a quote.
INSTANTIATE_TEST_SUITE_P(
    Table, TReplayBatchStateTest,
    ::testing::Values(
        TBatchScript{"SingleRun",
                     {"--press", "heterogeneity", "--press", "curve", "--press", "execute"}},
        TBatchScript{"RateSeries",
                     {"--mode", "rate", "--set", "RepeatCount=3", "--press", "heterogeneity",
                      "--press", "curve", "--press", "execute"}},
        TBatchScript{"TemperatureSeriesFromARunFileWithTheComma",
                     {"--decimal-separator", ",", "--load", "RUN_FILE", "--press", "heterogeneity",
                      "--press", "curve", "--press", "execute"}},
        TBatchScript{"ProbeMode",
                     {"--mode", "mea", "--press", "heterogeneity", "--press", "curve", "--press",
                      "execute"}},
        TBatchScript{"APressEndingWithAnErrorThenAgain",
                     {"--press", "heterogeneity", "--press", "curve", "--set", "CycleLimit=x",
                      "--press", "execute", "--set", "CycleLimit=500", "--press", "execute",
                      "--press", "heterogeneity", "--mode", "none"},
                     1},
        TBatchScript{"CaptionCellsAndOddTexts",
                     {"--set", "2,0=Заголовок", "--set", "3,1= 12 ", "--set", "4,11=\t\\\"",
                      "--press", "heterogeneity", "--press", "curve"},
                     1}),
    [](const ::testing::TestParamInfo<TBatchScript>& item) { return item.param.Name; });

// A state as the window writes one: rows moved, the defaults restored, a repeat series
// stopped in its second repeat, the comma separator, no command line.
std::string WindowLikeState(const TScratchDir& dir) {
  // Calls the program's own functions instead of the batch driver, so the recorded actions include
  // ones the batch scripts above do not use, such as moving rows and restoring the defaults.
  TProgram program;
  program.Board.SetDecimalSeparator(',');
  FormActivate(program);
  // The cell is typed while the row is moved, and the row then goes back. The result depends on
  // the order of the three steps, so a replay that reordered or dropped one would put 55 in
  // another row.
  MoveBoardRow(program, 5, 1);
  TypeCell(program, 2, 2, "55");
  MoveBoardRow(program, 1, 5);
  Press(program, TCommand::Heterogeneity);
  RestoreBoardDefaults(program);
  SelectMode(program, TMode::RateSeries);
  TypeCell(program, 1, 5, "3");
  TypeCell(program, 2, 5, "1,5");
  Press(program, TCommand::Heterogeneity);
  Press(program, TCommand::Curve);
  // The count 1900 falls within the second repeat; the test that replays this state relies on it.
  // Other settings for the series may need another number.
  TStopAfter stop(1900);
  Press(program, TCommand::Execute, stop);
  // The point of interruption must be recorded with the press, as the replay has no stop of its
  // own and can learn it only from there.
  EXPECT_TRUE(std::get<TPressCommand>(program.Actions.back()).Interrupt);
  const std::string path = dir / "window.json";
  std::ofstream out(path, std::ios::binary);
  // The time is fixed and there is no command line. The command_line field is still written, as
  // WithoutProvenance requires it to be present.
  WriteStateJson(program, out, {"2026-12-22T08:00:00Z", std::nullopt});
  return path;
}

TEST(TReplayTest, AWindowStateWithMovedRowsAndAnInterruptedSeries) {
  TScratchDir dir;
  const std::string saved = WindowLikeState(dir);
  const json expected = json::parse(ReadWhole(saved));
  // The expected status is 0 and not 130: the interruption belongs to the recorded press, and the
  // replay itself ran to its end.
  const json replayed = Replayed(saved, {}, 0);
  EXPECT_EQ(WithoutProvenance(replayed).dump(), WithoutProvenance(expected).dump());
  // No separator option is passed, so the comma must come from the saved state.
  EXPECT_EQ(replayed["decimal_separator"], ",");
  const json& repeats = replayed["presses"].back()["run"]["repeats"];
  // The size is asserted before the second repeat is read. The series ends there, with no entry
  // for repeats that did not start.
  ASSERT_EQ(repeats.size(), 2u);
  EXPECT_EQ(repeats[1]["StopCode"], "interrupted");
}

// Two routes must meet: saving after the first options and replaying with the rest, or giving all
// the options in one run. The comparison includes the action record, so the new actions must
// follow the replayed ones as if they had been given together.
TEST(TReplayTest, OptionsAfterTheReplayGoOnFromTheReplayedState) {
  TScratchDir dir;
  const std::string saved = dir / "saved.json";
  const std::vector<std::string> first{"--mode",        "rate",    "--press",
                                       "heterogeneity", "--press", "curve"};
  std::vector<std::string> arguments = first;
  arguments.insert(arguments.end(), {"--json", saved});
  ASSERT_EQ(RunBatchDriver(arguments).Status, 0);

  const std::vector<std::string> more{"--set", "RepeatCount=2", "--press", "execute"};
  arguments = first;
  arguments.insert(arguments.end(), more.begin(), more.end());
  arguments.insert(arguments.end(), {"--json", "-"});
  const TBatchResult direct = RunBatchDriver(arguments);
  ASSERT_EQ(direct.Status, 0) << direct.Err;
  EXPECT_EQ(WithoutProvenance(Replayed(saved, more, 0)).dump(),
            WithoutProvenance(json::parse(direct.Out)).dump());
}

// BadContent is written to bad.json and matters only to cases that name BAD. Mentions is a
// fragment of the message on standard error.
struct TBadReplay {
  std::string Name;
  std::vector<std::string> Arguments;  // STATE stands for a good saved state, BAD for the file
  std::string BadContent;
  std::string Mentions;
};

class TBadReplayTest : public ::testing::TestWithParam<TBadReplay> {};

TEST_P(TBadReplayTest, OneLineAndExitTwoBeforeAnythingRuns) {
  TScratchDir dir;
  const std::string good = dir / "good.json";
  // Saved before the case runs, so cases that name STATE fail because of their options and not
  // because of the file.
  ASSERT_EQ(RunBatchDriver({"--press", "heterogeneity", "--json", good}).Status, 0);
  const std::string bad = dir.File("bad.json", GetParam().BadContent);
  std::vector<std::string> arguments = GetParam().Arguments;
  for (std::string& argument : arguments) {
    if (argument == "STATE") argument = good;
    if (argument == "BAD") argument = bad;
  }
  const std::string out = dir / "out.json";
  // Gives the command an output to create; its absence afterwards shows that the refusal came
  // first.
  arguments.insert(arguments.end(), {"--json", out});
  const TBatchResult result = RunBatchDriver(arguments);
  EXPECT_EQ(result.Status, 2);
  EXPECT_NE(result.Err.find(GetParam().Mentions), std::string::npos) << result.Err;
  EXPECT_EQ(std::count(result.Err.begin(), result.Err.end(), '\n'), 1) << result.Err;
  EXPECT_FALSE(std::filesystem::exists(out));
}

// A saved state around one action (the board is the defaults' shape, its texts do not matter).
std::string StateWithAction(const std::string& action) {
  // The shape must be right, twelve rows of five texts, or the board would be refused before the
  // action is looked at.
  json board = json::array();
  for (int row = 0; row < 12; ++row) board.push_back(json::array({"", "", "", "", ""}));
  // The action goes into the array as raw text. A case can therefore pass two actions separated by
  // a comma, or something that is no object, such as 42.
  return R"({"format": "necksim-state/1", "decimal_separator": ".", "mode": -1, "board": )" +
         board.dump() + R"(, "actions": [)" + action + "]}";
}

// Builds a complete load action whose one variable part is the separator. It must equal the
// state's, which is the point: "." is accepted and "," is refused.
std::string LoadAction(const std::string& separator) {
  json board = json::array();
  for (int row = 0; row < 12; ++row) board.push_back(json::array({"", "", "", "", ""}));
  return R"({"op": "load", "mode": "none", "decimal_separator": ")" + separator +
         R"(", "board": )" + board.dump() + "}";
}

// Messages number the actions from 1, so the case with a good defaults action before the bad one
// expects action 2. The range cases sit just outside the limits: column 5 where 4 is the last, row
// 12 where 11 is the last, and repeat 0 where counting starts at 1.
INSTANTIATE_TEST_SUITE_P(
    Table, TBadReplayTest,
    ::testing::Values(
        TBadReplay{
            "Twice", {"--replay", "STATE", "--replay", "STATE"}, "", "--replay is given once"},
        TBadReplay{"AfterAnAction",
                   {"--press", "curve", "--replay", "STATE"},
                   "",
                   "--replay comes before"},
        TBadReplay{"WithASeparator",
                   {"--replay", "STATE", "--decimal-separator", "."},
                   "",
                   "--decimal-separator cannot be given with it"},
        TBadReplay{"InASweep",
                   {"--replay", "STATE", "--sweep", "Heterogeneity=1;2", "--press", "execute",
                    "--results", "r.csv"},
                   "",
                   "cannot be part of a sweep"},
        TBadReplay{"ARunFile",
                   {"--replay", "BAD"},
                   R"({"format": "necksim-run/1"})",
                   "a run file holds no actions"},
        TBadReplay{"AStateWithoutActions",
                   {"--replay", "BAD"},
                   R"({"format": "necksim-state/1", "decimal_separator": ".", "mode": -1,
                       "board": [["","","","",""],["","","","",""],["","","","",""],
                                 ["","","","",""],["","","","",""],["","","","",""],
                                 ["","","","",""],["","","","",""],["","","","",""],
                                 ["","","","",""],["","","","",""],["","","","",""]]})",
                   "has no \"actions\" record"},
        TBadReplay{"NotJson", {"--replay", "BAD"}, "{\"format\": ", "not valid JSON"},
        TBadReplay{"UnknownOp",
                   {"--replay", "BAD"},
                   StateWithAction(R"({"op": "paste"})"),
                   "action 1: unknown op 'paste'"},
        TBadReplay{"ActionNotAnObject",
                   {"--replay", "BAD"},
                   StateWithAction("42"),
                   "action 1: must be an object"},
        TBadReplay{"CellOutsideTheBoard",
                   {"--replay", "BAD"},
                   StateWithAction(R"({"op": "set", "column": 5, "row": 1, "text": "1"})"),
                   "action 1: \"column\" must be an integer from 0 to 4"},
        TBadReplay{"TextNotAString",
                   {"--replay", "BAD"},
                   StateWithAction(R"({"op": "set", "column": 1, "row": 1, "text": 1})"),
                   "action 1: \"text\" must be a text"},
        TBadReplay{"UnknownField",
                   {"--replay", "BAD"},
                   StateWithAction(R"({"op": "defaults"}, {"op": "defaults", "all": true})"),
                   "action 2: unknown field 'all'"},
        TBadReplay{"UnknownMode",
                   {"--replay", "BAD"},
                   StateWithAction(R"({"op": "mode", "mode": "fast"})"),
                   "unknown mode 'fast'"},
        TBadReplay{"RowOutsideTheBoard",
                   {"--replay", "BAD"},
                   StateWithAction(R"({"op": "move_row", "from": 0, "to": 12})"),
                   "\"to\" must be an integer from 0 to 11"},
        TBadReplay{"UnknownCommand",
                   {"--replay", "BAD"},
                   StateWithAction(R"({"op": "press", "command": "profile", "interrupt": null})"),
                   "unknown command 'profile'"},
        TBadReplay{
            "BadInterrupt",
            {"--replay", "BAD"},
            StateWithAction(
                R"({"op": "press", "command": "execute", "interrupt": {"repeat": 0, "cycle": 3}})"),
            "action 1: \"interrupt\": \"repeat\" must be an integer from 1"},
        TBadReplay{"LoadWithAnotherSeparator",
                   {"--replay", "BAD"},
                   StateWithAction(LoadAction(",")),
                   "\"decimal_separator\" must be the state's"},
        TBadReplay{"LoadWithAShortBoard",
                   {"--replay", "BAD"},
                   StateWithAction(
                       R"({"op": "load", "mode": "none", "decimal_separator": ".", "board": []})"),
                   "\"board\" must be 12 rows of 5 texts"}),
    [](const ::testing::TestParamInfo<TBadReplay>& item) { return item.param.Name; });

// The counterpart of the refused load actions: it shows that the state and action built by the
// helpers are valid, so those refusals come from the one part each case changes.
TEST(TReplayTest, AGoodLoadActionIsAccepted) {
  TScratchDir dir;
  const std::string path = dir.File("state.json", StateWithAction(LoadAction(".")));
  const json replayed = Replayed(path, {}, 0);
  EXPECT_EQ(replayed["actions"].size(), 1u);
  // The state's board is indexed by row and then column, so this is the cell that --set calls 1,3.
  // It holds the empty text of the loaded board.
  EXPECT_EQ(replayed["board"][3][1], "");
}

}  // namespace
}  // namespace necksim
