// SPDX-License-Identifier: GPL-3.0-or-later
// A program started again (the window's replay) is a fresh program in everything a state shows,
// and every revision the views compare has moved on, so that no view keeps what it showed.

#include <gtest/gtest.h>

#include <sstream>

#include "display/BoardCells.h"
#include "io/StateWriter.h"
#include "simulation/Actions.h"
#include "simulation/Commands.h"
#include "simulation/Program.h"

namespace necksim {
namespace {

std::string StateOf(const TProgram& program) {
  std::ostringstream out;
  WriteStateJson(program, out, {"2026-01-01T00:00:00Z", std::nullopt});
  return out.str();
}

// A session that leaves something in every part of the program: the probe mode writes the
// labels and Chart3's probe series, a moved row and a typed cell change the board.
void Session(TProgram& program) {
  program.Board.SetDecimalSeparator(',');
  FormActivate(program);
  SelectMode(program, TMode::Measure);
  MoveBoardRow(program, 7, 2);
  MoveBoardRow(program, 2, 7);
  TypeCell(program, Cells::RepeatCount.Column, Cells::RepeatCount.Row, "2");
  Press(program, TCommand::Heterogeneity);
  Press(program, TCommand::Curve);
  Press(program, TCommand::Execute);
}

struct TRevisions {
  std::uint64_t Board = 0, Labels = 0, Image1 = 0, Image2 = 0;
  std::vector<std::uint64_t> Series;
};

TRevisions RevisionsOf(const TProgram& program) {
  TRevisions revisions{program.Board.Revision(),
                       program.Labels.Revision(),
                       program.Image1.Clears(),
                       program.Image2.Clears(),
                       {}};
  for (const TChart& chart : program.Charts)
    for (int series = 0; series < chart.SeriesCount(); ++series)
      revisions.Series.push_back(chart.Series(series).Revision());
  return revisions;
}

TEST(ResetProgramTest, AResetProgramIsAFreshOne) {
  for (const char separator : {'.', ','}) {
    TProgram used;
    Session(used);
    ASSERT_NE(used.Labels[0], "Label1") << "the session must leave the probe's labels";
    ResetProgram(used, separator);
    TProgram fresh;
    fresh.Board.SetDecimalSeparator(separator);
    EXPECT_EQ(StateOf(used), StateOf(fresh)) << separator;
    EXPECT_FALSE(used.Activated);
    EXPECT_EQ(used.Random.State, 0u);
    EXPECT_EQ(used.Image2.BrushColor(), fresh.Image2.BrushColor());

    // Started again as the window starts it, it runs exactly as a fresh program.
    FormActivate(used);
    FormActivate(fresh);
    for (TProgram* program : {&used, &fresh}) {
      SelectMode(*program, TMode::RateSeries);
      Press(*program, TCommand::Heterogeneity);
      Press(*program, TCommand::Curve);
      Press(*program, TCommand::Execute);
    }
    EXPECT_EQ(StateOf(used), StateOf(fresh)) << separator;
  }
}

TEST(ResetProgramTest, EveryRevisionAViewComparesMovesOn) {
  TProgram program;
  Session(program);
  const TRevisions before = RevisionsOf(program);
  ResetProgram(program, '.');
  const TRevisions after = RevisionsOf(program);
  EXPECT_GT(after.Board, before.Board);
  EXPECT_GT(after.Labels, before.Labels);
  EXPECT_GT(after.Image1, before.Image1);
  EXPECT_GT(after.Image2, before.Image2);
  ASSERT_EQ(after.Series.size(), before.Series.size());
  for (std::size_t series = 0; series < after.Series.size(); ++series)
    EXPECT_GT(after.Series[series], before.Series[series]) << "series " << series;
  EXPECT_TRUE(program.Image1.Operations().empty());
  EXPECT_TRUE(program.Image2.Operations().empty());
}

}  // namespace
}  // namespace necksim
