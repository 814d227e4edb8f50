// SPDX-License-Identifier: GPL-3.0-or-later
// The action variant: a script of every kind of action run through ApplyAction records the same
// kind of actions, which applied to a fresh program end in the same state (the replay of a saved
// state), an interrupted press ending at its recorded cycle.

#include <gtest/gtest.h>

#include <sstream>
#include <variant>

#include "io/ParameterFile.h"
#include "io/StateWriter.h"
#include "study/Action.h"
#include "study/PointScript.h"

namespace necksim {
namespace {

class TQuietHost final : public TRepaintHost {
 public:
  void Repaint(const TProgress&) override {}
  bool RepaintIsQuiet() const override { return true; }
};

std::string State(const TProgram& program) {
  std::ostringstream out;
  WriteStateJson(program, out, TProvenance{});
  return out.str();
}

TEST(TActionTest, RecordedActionsReplayToTheSameState) {
  const auto file = std::make_shared<const TParameterFile>(ParseParameterText(
      R"({"format": "necksim-run/1", "mode": "rate", "parameters": {"RepeatCount": "2"}})",
      "run.json"));
  const std::vector<TProgramAction> script = {
      TTypeCell{3, 7, "3000"},
      TLoadFile{"run.json", file},
      TTypeCell{3, 7, "900"},
      TMoveRow{2, 5},
      TMoveRow{5, 2},
      TSelectMode{TMode::RateSeries},
      TPressCommand{TCommand::Heterogeneity, std::nullopt},
      TPressCommand{TCommand::Curve, std::nullopt},
      // Ends at the end of the second repeat's cycle 300, as a Ctrl+C there would have.
      TPressCommand{TCommand::Execute, TInterrupt{2, 300}},
  };
  TQuietHost host;
  const auto original = MakePointProgram(',');
  for (const TProgramAction& action : script) EXPECT_FALSE(ApplyAction(*original, action, host));
  ASSERT_EQ(original->Presses.back().Run->Repeats.size(), 2U);
  EXPECT_EQ(original->Presses.back().Run->Repeats.back().LastCycle, 300);

  // The record holds the load as the board it left, so that it replays without the file.
  ASSERT_EQ(original->Actions.size(), script.size());
  EXPECT_TRUE(std::holds_alternative<TLoadBoard>(original->Actions[1]));
  const auto replayed = MakePointProgram(',');
  for (const TProgramAction& record : original->Actions) ApplyAction(*replayed, record, host);
  EXPECT_EQ(replayed->Actions, original->Actions);
  EXPECT_EQ(State(*replayed), State(*original));
}

TEST(TActionTest, RefusesACellOutsideTheBoardAndAnUnreadFile) {
  TQuietHost host;
  const auto program = MakePointProgram('.');
  EXPECT_THROW(ApplyAction(*program, TTypeCell{7, 0, "1"}, host), std::invalid_argument);
  EXPECT_THROW(ApplyAction(*program, TMoveRow{0, 12}, host), std::invalid_argument);
  EXPECT_THROW(ApplyAction(*program, TLoadFile{"run.json", nullptr}, host), std::logic_error);
}

TEST(TActionTest, APressThatFailsSaysSo) {
  TQuietHost host;
  const auto program = MakePointProgram('.');
  ApplyAction(*program, TTypeCell{1, 3, "abc"}, host);
  EXPECT_TRUE(ApplyAction(*program, TPressCommand{TCommand::Execute, std::nullopt}, host));
  EXPECT_EQ(PressedCommand(TPressCommand{TCommand::Curve, std::nullopt}), TCommand::Curve);
  EXPECT_EQ(PressedCommand(TSelectMode{TMode::RateSeries}), std::nullopt);
}

}  // namespace
}  // namespace necksim
