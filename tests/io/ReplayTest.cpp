// SPDX-License-Identifier: GPL-3.0-or-later
// The actions record: every door of the program records what it did, and a fresh program with
// the same separator that performs the recorded actions again ends in the same state, byte for
// byte in the JSON state (provenance fixed), interrupted presses included.

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <sstream>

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

std::unique_ptr<TProgram> FreshProgram(char separator) {
  auto program = std::make_unique<TProgram>();
  program->Board.SetDecimalSeparator(separator);
  FormActivate(*program);
  return program;
}

std::string StateOf(const TProgram& program) {
  std::ostringstream out;
  WriteStateJson(program, out, {"2026-01-01T00:00:00Z", std::nullopt});
  return out.str();
}

void Type(TProgram& program, TCellAddress cell, std::string text) {
  TypeCell(program, cell.Column, cell.Row, std::move(text));
}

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
       Type(program, Cells::LoadingRate, "1.1.1");
       Press(program, TCommand::Execute);
       Type(program, Cells::LoadingRate, "2");
       Press(program, TCommand::Execute);
     }},
    {"a moved row and the defaults restored", '.',
     [](TProgram& program) {
       MoveBoardRow(program, 7, 2);
       Press(program, TCommand::Heterogeneity);
       MoveBoardRow(program, 2, 7);
       Type(program, Cells::Heterogeneity, "30");
       RestoreBoardDefaults(program);
       Type(program, Cells::SectionCount, "25");
       PressAll(program);
     }},
    {"a run file loaded, heterogeneity pressed twice", ',',
     [](TProgram& program) {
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
       TStopAfter stop(2000);
       Press(program, TCommand::Execute, stop);
       PressAll(program);
     }},
};

class ReplayTest : public testing::TestWithParam<TReplayCase> {};

TEST_P(ReplayTest, ReplayedActionsGiveTheSameState) {
  const TReplayCase& test = GetParam();
  const auto original = FreshProgram(test.Separator);
  test.Script(*original);
  ASSERT_FALSE(original->Actions.empty());

  const auto replayed = FreshProgram(test.Separator);
  TNoRepaint host;
  for (const TAction& action : original->Actions) PerformAction(*replayed, action, host);
  EXPECT_EQ(replayed->Actions, original->Actions);
  EXPECT_EQ(StateOf(*replayed), StateOf(*original));
}

INSTANTIATE_TEST_SUITE_P(Scripts, ReplayTest, testing::ValuesIn(ReplayCases),
                         [](const testing::TestParamInfo<TReplayCase>& param) {
                           std::string name;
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

  const std::vector<TAction>& actions = program->Actions;
  ASSERT_EQ(actions.size(), 6u);
  EXPECT_EQ(actions[0].Op, TAction::TOp::Set);
  EXPECT_EQ(actions[0].Column, Cells::LoadingRate.Column);
  EXPECT_EQ(actions[0].Row, Cells::LoadingRate.Row);
  EXPECT_EQ(actions[0].Text, "1.1");
  EXPECT_EQ(actions[1].Op, TAction::TOp::Mode);
  EXPECT_EQ(actions[1].Mode, TMode::Measure);
  EXPECT_EQ(actions[2].Op, TAction::TOp::MoveRow);
  EXPECT_EQ(actions[2].From, 3);
  EXPECT_EQ(actions[2].To, 5);
  EXPECT_EQ(actions[3].Op, TAction::TOp::Defaults);
  EXPECT_EQ(actions[4].Op, TAction::TOp::Press);
  EXPECT_EQ(actions[4].Command, TCommand::Curve);
  EXPECT_FALSE(actions[4].Interrupt);
  // A load records what it left on the board: the defaults with the run file's cell, mode none.
  EXPECT_EQ(actions[5].Op, TAction::TOp::Load);
  EXPECT_EQ(actions[5].Mode, TMode::None);
  EXPECT_EQ(actions[5].DecimalSeparator, '.');
  ASSERT_EQ(actions[5].Board.size(), 60u);
  EXPECT_EQ(actions[5].Board[Cells::Amax.Row * BoardColumns + Cells::Amax.Column], "7");
  EXPECT_EQ(actions[5].Board[Cells::LoadingRate.Row * BoardColumns + Cells::LoadingRate.Column],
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
  ASSERT_EQ(last.StopCode, TStopCode::Interrupted);
  ASSERT_TRUE(program->Actions.back().Interrupt);
  EXPECT_EQ(*program->Actions.back().Interrupt, (TInterrupt{last.RepeatIndex, last.LastCycle}));
  EXPECT_EQ(last.RepeatIndex, 2) << "each repeat of the default board runs 1400 cycles";

  // Replayed, the press ends at the very same cycle and does not run on.
  const auto replayed = FreshProgram('.');
  TNoRepaint host;
  for (const TAction& action : program->Actions) PerformAction(*replayed, action, host);
  EXPECT_EQ(StateOf(*replayed), StateOf(*program));
}

TEST(ActionsTest, AMalformedActionIsRefusedBeforeItChangesAnything) {
  const auto program = FreshProgram('.');
  TNoRepaint host;
  TAction set;
  set.Op = TAction::TOp::Set;
  set.Column = 5;
  EXPECT_THROW(PerformAction(*program, set, host), std::invalid_argument);
  TAction move;
  move.Op = TAction::TOp::MoveRow;
  move.To = 12;
  EXPECT_THROW(PerformAction(*program, move, host), std::invalid_argument);
  TAction load;
  load.Op = TAction::TOp::Load;
  load.Board.assign(59, "x");
  EXPECT_THROW(PerformAction(*program, load, host), std::invalid_argument);
  EXPECT_TRUE(program->Actions.empty());
}

}  // namespace
}  // namespace necksim
