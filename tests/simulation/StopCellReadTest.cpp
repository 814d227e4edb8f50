// SPDX-License-Identifier: GPL-3.0-or-later
// The stop tests read their three cells at every cycle; the values are converted again only after
// the board changed (its revision or the decimal separator). A host that edits the board between
// cycles (in its repaint) must see the edit take effect at the very next read, with the error or
// the stop a fresh read gives.

#include <functional>
#include <string>

#include "SimulationFixture.h"
#include "display/Texts.h"
#include "platform/CommandError.h"
#include "support/ErrorText.h"

namespace necksim::testing {
namespace {

// Calls `edit` once, in the repaint of cycle `at` (before that cycle's stop tests).
class TEditingHost final : public TRepaintHost {
 public:
  TEditingHost(std::int32_t at, std::function<void()> edit) : At(at), Edit(std::move(edit)) {}
  void Repaint(const TProgress& progress) override {
    if (progress.Cycle == At) Edit();
  }

 private:
  std::int32_t At;
  std::function<void()> Edit;
};

class TStopCellReadTest : public TSimulationTest {
 protected:
  std::optional<std::string> ExecuteEditing(std::int32_t at, std::function<void()> edit) {
    TEditingHost host(at, std::move(edit));
    return necksim::Press(*Program, TCommand::Execute, host);
  }
  std::int32_t LastCycle() const { return LastRun().Repeats.at(0).LastCycle; }
};

TEST_F(TStopCellReadTest, ALowerCycleLimitStopsAtTheCycleItWasTyped) {
  PrepareStores();
  ASSERT_EQ(ExecuteEditing(300, [&] { Set(3, 7, "300"); }), std::nullopt);
  EXPECT_EQ(LastCycle(), 300);
  EXPECT_EQ(LastRun().Repeats.at(0).StopMessage, std::string(Texts::StopCycleLimit));
}

TEST_F(TStopCellReadTest, AnElongationTargetReachedStopsAtTheNextRead) {
  PrepareStores();
  ASSERT_EQ(ExecuteEditing(700, [&] { Set(1, 7, "0.01"); }), std::nullopt);
  EXPECT_EQ(LastCycle(), 700);
  EXPECT_EQ(LastRun().Repeats.at(0).StopMessage, std::string(Texts::StopElongation));
}

// Each bad text ends the command in the cycle of the edit, with the message a read of that text
// gives; what the cycle drew before its stop tests stays.
struct TBadCellCase {
  const char* Name;
  int Column, Row;
  const char* Text;
  bool Integer;
};

class TBadStopCellTest : public TStopCellReadTest,
                         public ::testing::WithParamInterface<TBadCellCase> {};

TEST_P(TBadStopCellTest, EndsTheCommandInTheCycleOfTheEdit) {
  const TBadCellCase& bad = GetParam();
  PrepareStores();
  const auto error = ExecuteEditing(250, [&] { Set(bad.Column, bad.Row, bad.Text); });
  const std::string expected = support::ErrorText([&] {
    if (bad.Integer)
      Program->Board.ReadInteger(bad.Column, bad.Row);
    else
      Program->Board.ReadReal(bad.Column, bad.Row);
  });
  ASSERT_NE(expected, "<no error>");
  EXPECT_EQ(error, MessageBoxText(expected));
  EXPECT_EQ(LastCycle(), 250);
  EXPECT_EQ(LastRun().Repeats.at(0).StopMessage, std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    Cells, TBadStopCellTest,
    ::testing::Values(TBadCellCase{"CycleLimitNotAnInteger", 3, 7, "1e3", true},
                      TBadCellCase{"NeckRateLimitNotANumber", 2, 7, "abc", false},
                      TBadCellCase{"ElongationTargetBeyondDouble", 1, 7, "1e400", false}),
    [](const auto& test) { return std::string(test.param.Name); });

// The separator is part of what a real text means: "0.1" no longer converts with ','.
TEST_F(TStopCellReadTest, ASeparatorChangeIsSeenAtTheNextRead) {
  Set(1, 7, "0.1");
  PrepareStores();
  const auto error = ExecuteEditing(40, [&] { Program->Board.SetDecimalSeparator(','); });
  EXPECT_EQ(error, MessageBoxText(support::ErrorText([&] { Program->Board.ReadReal(1, 7); })));
  EXPECT_EQ(LastCycle(), 40);
}

// An edit that puts the same texts back changes nothing of the run.
TEST_F(TStopCellReadTest, AnEditUndoneKeepsTheRun) {
  PrepareStores();
  ASSERT_EQ(ExecuteEditing(100,
                           [&] {
                             const std::string limit = Program->Board.Cell(3, 7);
                             Set(3, 7, "5");
                             Set(3, 7, limit);
                           }),
            std::nullopt);
  EXPECT_EQ(LastCycle(), 1400);
  EXPECT_EQ(LastRun().Repeats.at(0).Elongation, 0.09022440000000194);
}

}  // namespace
}  // namespace necksim::testing
