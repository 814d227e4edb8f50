// SPDX-License-Identifier: GPL-3.0-or-later
// The actions record: every door of the program records what it did, and a fresh program with
// the same separator that performs the recorded actions again ends in the same state, byte for
// byte in the JSON state (provenance fixed), interrupted presses included.

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <variant>

#include "display/BoardCells.h"
#include "io/ParameterFile.h"
#include "io/StateWriter.h"
#include "simulation/Actions.h"
#include "simulation/Commands.h"
#include "simulation/Program.h"
#include "support/StopAfter.h"

namespace necksim {
namespace {

using support::TStopAfter;

// Runs a script of user actions on one program, feeds the actions it recorded to a second one
// through ApplyAction, and compares both the records and the JSON states. Both programs start
// here, with the separator set before FormActivate, because the record holds neither step. The
// scripts act through Type, SelectMode, MoveBoardRow, Press and similar calls, each of which
// appends to Actions. The later tests check the record itself: what each call appends, how an
// interrupted press is noted, how the record survives the JSON state, and which actions are
// refused.
std::unique_ptr<TProgram> FreshProgram(char separator) {
  auto program = std::make_unique<TProgram>();
  program->Board.SetDecimalSeparator(separator);
  FormActivate(*program);
  return program;
}

// The fixed timestamp and the empty optional keep the provenance equal between calls, so two
// states can be compared as plain strings.
std::string StateOf(const TProgram& program) {
  std::ostringstream out;
  WriteStateJson(program, out, {"2026-01-01T00:00:00Z", std::nullopt});
  return out.str();
}

// Goes through TypeCell, which records the action; a replay could not repeat a cell changed
// without a record.
void Type(TProgram& program, TCellAddress cell, std::string text) {
  TypeCell(program, cell.Column, cell.Row, std::move(text));
}

// Separator goes to both programs, while Script runs on the original alone. Name also becomes the
// test's name once its punctuation is dropped, so two names must not differ in spaces or
// punctuation only.
struct TReplayCase {
  const char* Name;
  char Separator;
  std::function<void(TProgram&)> Script;
};

void PressAll(TProgram& program) {
  Press(program, TCommand::Heterogeneity);
  Press(program, TCommand::Curve);
  Press(program, TCommand::Execute);
}

// Each script starts from an activated default board. Between them they cover the modes, both
// separators, failed presses, moved rows, a loaded file and an interruption.
const TReplayCase ReplayCases[] = {
    {"single run", '.', PressAll},
    {"rate series", '.',
     [](TProgram& program) {
       SelectMode(program, TMode::RateSeries);
       Type(program, Cells::RepeatCount, "3");
       PressAll(program);
     }},
    {"temperature series with the comma", ',',
     [](TProgram& program) {
       SelectMode(program, TMode::TemperatureSeries);
       // The text is recorded as typed, so "12,5" reads as a number in the replay only if that
       // program also uses the comma.
       Type(program, Cells::TemperatureStep, "12,5");
       Type(program, Cells::RepeatCount, "2");
       PressAll(program);
     }},
    {"probe mode", '.',
     [](TProgram& program) {
       SelectMode(program, TMode::Measure);
       PressAll(program);
     }},
    {"a press that ends with an error, then a mended one", '.',
     [](TProgram& program) {
       Press(program, TCommand::Heterogeneity);
       Press(program, TCommand::Curve);
       // "1.1.1" is not a number, so Execute ends with an error. The failed press stays in the
       // record and has to fail alike in the replay before the "2" is typed.
       Type(program, Cells::LoadingRate, "1.1.1");
       Press(program, TCommand::Execute);
       Type(program, Cells::LoadingRate, "2");
       Press(program, TCommand::Execute);
     }},
    {"a moved row and the defaults restored", '.',
     [](TProgram& program) {
       // Heterogeneity is pressed while the row is away from its place, so the replay must repeat
       // the move before the press and the move back after it.
       MoveBoardRow(program, 7, 2);
       Press(program, TCommand::Heterogeneity);
       MoveBoardRow(program, 2, 7);
       // Typed before the defaults return, while SectionCount is typed after them: a replay that
       // changed this order would end with another board.
       Type(program, Cells::Heterogeneity, "30");
       RestoreBoardDefaults(program);
       Type(program, Cells::SectionCount, "25");
       PressAll(program);
     }},
    {"a run file loaded, heterogeneity pressed twice", ',',
     [](TProgram& program) {
       // The program starts with the comma and the file brings the point, so replaying the load
       // has to carry the separator as well as the cells.
       ApplyParameterFile(program, ParseParameterText(R"({"format": "necksim-run/1",
           "decimal_separator": ".", "mode": "rate",
           "parameters": {"LoadingRate": "1.5", "RepeatCount": "2", "Heterogeneity": "abc"}})",
                                                      "run.json"));
       Press(program, TCommand::Heterogeneity);
       Type(program, Cells::Heterogeneity, "20");
       PressAll(program);
     }},
    {"a rate series stopped in its second repeat", '.',
     [](TProgram& program) {
       SelectMode(program, TMode::RateSeries);
       Type(program, Cells::RepeatCount, "3");
       Press(program, TCommand::Heterogeneity);
       Press(program, TCommand::Curve);
       // With 1400 cycles to a repeat, 2000 lies past the first repeat and before 2800, the end of
       // the second.
       TStopAfter stop(2000);
       Press(program, TCommand::Execute, stop);
       // Presses after the interrupted one run without a stop, which shows that the interruption
       // belongs to its own press and does not leak into later ones.
       PressAll(program);
     }},
};

class ReplayTest : public testing::TestWithParam<TReplayCase> {};

TEST_P(ReplayTest, ReplayedActionsGiveTheSameState) {
  const TReplayCase& test = GetParam();
  const auto original = FreshProgram(test.Separator);
  test.Script(*original);
  // An empty record would make the loop below do nothing, and a script that changed nothing would
  // then pass.
  ASSERT_FALSE(original->Actions.empty());

  const auto replayed = FreshProgram(test.Separator);
  TNoRepaint host;
  // The host here never gets the script's stop object, so an interruption can come only from the
  // recorded action. ApplyAction records what it performs, which is why the two records can be
  // compared afterwards.
  for (const TProgramAction& action : original->Actions) ApplyAction(*replayed, action, host);
  EXPECT_EQ(replayed->Actions, original->Actions);
  EXPECT_EQ(StateOf(*replayed), StateOf(*original));
}

INSTANTIATE_TEST_SUITE_P(Scripts, ReplayTest, testing::ValuesIn(ReplayCases),
                         [](const testing::TestParamInfo<TReplayCase>& param) {
                           std::string name;
                           // GoogleTest accepts only letters, digits and underscores in a
                           // parameter name: "single run" becomes "singlerun". The cast is needed
                           // because isalnum is undefined for negative char values.
                           for (const char* c = param.param.Name; *c; ++c)
                             if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                           return name;
                         });

TEST(ActionsTest, EveryDoorRecordsItsAction) {
  const auto program = FreshProgram('.');
  EXPECT_TRUE(program->Actions.empty()) << "the first activation is not an action";
  Type(*program, Cells::LoadingRate, "1.1");
  SelectMode(*program, TMode::Measure);
  MoveBoardRow(*program, 3, 5);
  RestoreBoardDefaults(*program);
  Press(*program, TCommand::Curve);
  ApplyParameterFile(
      *program, ParseParameterText(R"({"format": "necksim-run/1", "parameters": {"Amax": "7"}})",
                                   "run.json"));

  const std::vector<TProgramAction>& actions = program->Actions;
  // Six calls after the activation give six entries in call order; the indices below rely on it.
  ASSERT_EQ(actions.size(), 6u);
  EXPECT_EQ(actions[0],
            TProgramAction(TTypeCell{Cells::LoadingRate.Column, Cells::LoadingRate.Row, "1.1"}));
  EXPECT_EQ(actions[1], TProgramAction(TSelectMode{TMode::Measure}));
  EXPECT_EQ(actions[2], TProgramAction(TMoveRow{3, 5}));
  EXPECT_EQ(actions[3], TProgramAction(TRestoreDefaults{}));
  // The empty optional marks a press that ran to its own end.
  EXPECT_EQ(actions[4], TProgramAction(TPressCommand{TCommand::Curve, std::nullopt}));
  // A load records what it left on the board: the defaults with the run file's cell, mode none.
  const auto* load = std::get_if<TLoadBoard>(&actions[5]);
  ASSERT_TRUE(load) << "a load of a file is recorded as the board it left";
  EXPECT_EQ(load->Mode, TMode::None);
  EXPECT_EQ(load->DecimalSeparator, '.');
  ASSERT_EQ(load->Board.size(), 60u);
  // The board is recorded as one flat list, row after row, so a cell sits at Row * BoardColumns +
  // Column.
  EXPECT_EQ(load->Board[Cells::Amax.Row * BoardColumns + Cells::Amax.Column], "7");
  EXPECT_EQ(load->Board[Cells::LoadingRate.Row * BoardColumns + Cells::LoadingRate.Column],
            program->Board.Cell(Cells::LoadingRate.Column, Cells::LoadingRate.Row));
}

TEST(ActionsTest, AnInterruptedPressRecordsWhereItEnded) {
  const auto program = FreshProgram('.');
  SelectMode(*program, TMode::RateSeries);
  Type(*program, Cells::RepeatCount, "3");
  Press(*program, TCommand::Heterogeneity);
  Press(*program, TCommand::Curve);
  TStopAfter stop(2000);
  Press(*program, TCommand::Execute, stop);

  const TRepeatRecord& last = program->Presses.back().Run->Repeats.back();
  // The values below describe an interruption only if the last repeat really ended by one.
  ASSERT_EQ(last.StopCode, TStopCode::Interrupted);
  const auto& press = std::get<TPressCommand>(program->Actions.back());
  ASSERT_TRUE(press.Interrupt);
  // The record names the repeat and its last cycle, not the 2000 given to the stop, so a replay
  // needs no knowledge of how the stop counted.
  EXPECT_EQ(*press.Interrupt, (TInterrupt{last.RepeatIndex, last.LastCycle}));
  EXPECT_EQ(last.RepeatIndex, 2) << "each repeat of the default board runs 1400 cycles";

  // Replayed, the press ends at the very same cycle and does not run on.
  const auto replayed = FreshProgram('.');
  TNoRepaint host;
  for (const TProgramAction& action : program->Actions) ApplyAction(*replayed, action, host);
  EXPECT_EQ(StateOf(*replayed), StateOf(*program));
}

TEST(ActionsTest, TheStateWritesTheRecordAsTheProgramKeepsIt) {
  // Every kind of recorded action, the comma as separator, a press interrupted: read back from
  // the JSON state, the record is the program's own, action for action.
  const auto program = FreshProgram(',');
  // Typed under the comma, before the file switches to the point: the text must come back
  // unchanged although the separator has since changed.
  Type(*program, Cells::LoadingRate, "1,1");
  SelectMode(*program, TMode::Measure);
  MoveBoardRow(*program, 3, 5);
  RestoreBoardDefaults(*program);
  ApplyParameterFile(*program, ParseParameterText(R"({"format": "necksim-run/1", "mode": "rate",
      "decimal_separator": ".", "parameters": {"RepeatCount": "3", "Krut": "0.02"}})",
                                                  "run.json"));
  Press(*program, TCommand::Heterogeneity);
  Press(*program, TCommand::Curve);
  TStopAfter stop(2000);
  Press(*program, TCommand::Execute, stop);
  ASSERT_TRUE(std::get<TPressCommand>(program->Actions.back()).Interrupt);

  // The state text is read by the same parser as a run file, so a saved state can serve as input.
  const TParameterFile read = ParseParameterText(StateOf(*program), "state.json");
  ASSERT_TRUE(read.HasActions);
  EXPECT_EQ(read.Actions, program->Actions);
}

TEST(ActionsTest, AStateRefusesARecordOfAFileInPlaceOfTheBoardItLeft) {
  const auto program = FreshProgram('.');
  // Put into the record by hand, since ApplyParameterFile records a TLoadBoard instead. A file's
  // name alone would not tell a replay what the board held.
  program->Actions.emplace_back(TLoadFile{"run.json", nullptr});
  EXPECT_THROW(StateOf(*program), std::logic_error);
}

TEST(ActionsTest, AMalformedActionIsRefusedBeforeItChangesAnything) {
  const auto program = FreshProgram('.');
  TNoRepaint host;
  // Column 5 and row 12 are each one past the end, as 5 columns by 12 rows make the 60 cells of a
  // recorded board.
  EXPECT_THROW(ApplyAction(*program, TTypeCell{5, 0, ""}, host), std::invalid_argument);
  EXPECT_THROW(ApplyAction(*program, TMoveRow{0, 12}, host), std::invalid_argument);
  TLoadBoard load;
  // One cell short of 60: a partial board is refused as a whole.
  load.Board.assign(59, "x");
  EXPECT_THROW(ApplyAction(*program, load, host), std::invalid_argument);
  // The refused actions must leave no entry, or a later replay would stop at them.
  EXPECT_TRUE(program->Actions.empty());
}

}  // namespace
}  // namespace necksim
