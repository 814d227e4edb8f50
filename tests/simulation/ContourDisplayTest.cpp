// SPDX-License-Identifier: GPL-3.0-or-later
#include "SimulationFixture.h"

namespace necksim::testing {
namespace {

using TContourTest = TSimulationTest;

TEST_F(TContourTest, CycleZeroDrawsTheInitialContourTwice) {
  PrepareStores();
  Set(3, 7, "0");
  ASSERT_EQ(Execute(), std::nullopt);
  const auto deformed = Series(2, 4).Points();
  const auto initial = Series(2, 6).Points();
  ASSERT_EQ(deformed.size(), 2u * 40 + 11);
  ASSERT_EQ(initial.size(), deformed.size());
  for (std::size_t i = 0; i < initial.size(); ++i) {
    EXPECT_EQ(initial[i].X, deformed[i].X);
    EXPECT_EQ(initial[i].Y, deformed[i].Y);
  }
  EXPECT_EQ(deformed.front().X, 0);
  EXPECT_EQ(deformed.back().X, 16 + 2 * 20);
  EXPECT_EQ(deformed.back().Y, 0);
  // The grip head plots at 0.83 * 1.17 * N, just below the section-count line.
  EXPECT_DOUBLE_EQ(deformed[1].Y, 0.83 * 5 * 1.17 * 40 / 5);
  // The axis line: (0, 0) and the contour's right end.
  const auto axis = Series(2, 5).Points();
  ASSERT_EQ(axis.size(), 2u);
  EXPECT_EQ(axis[1].X, 56);
  EXPECT_EQ(Series(2, 3).Size(), 0);
}

TEST_F(TContourTest, RebuildEveryThousandCyclesAndLoadSpreadBetween) {
  PrepareStores();
  Set(3, 7, "1001");
  Set(2, 7, "1e9");
  ASSERT_EQ(Execute(), std::nullopt);
  // Cycle 1000 rebuilt the contour and added no spread point; cycle 1001 added one at 1/4.
  ASSERT_EQ(Series(2, 3).Size(), 1);
  EXPECT_EQ(Series(2, 3).At(0).X, 0.25);
  EXPECT_EQ(Series(2, 4).Size(), 91);
  // The axis line's far ends: 1000 at the initial end, then 2 at the rebuilt one.
  const TSeries& axis = Series(2, 5);
  ASSERT_EQ(axis.Size(), 2 * 1002);
  const double rebuiltEnd = Series(2, 4).Last().X;
  EXPECT_GT(rebuiltEnd, 56);
  EXPECT_EQ(axis.Last().X, rebuiltEnd);
  int atStart = 0, atZero = 0, atRebuilt = 0;
  axis.ForEachPoint([&](TPoint p) {
    atZero += p.X == 0;
    atStart += p.X == 56;
    atRebuilt += p.X == rebuiltEnd;
  });
  EXPECT_EQ(atZero, 1002);
  EXPECT_EQ(atStart, 1000);
  EXPECT_EQ(atRebuilt, 2);
  // Series 6 keeps the cycle-0 contour.
  EXPECT_EQ(Series(2, 6).Last().X, 56);
}

TEST_F(TContourTest, OneSectionGivesThirteenPoints) {
  ASSERT_EQ(Press(TCommand::Heterogeneity), std::nullopt);
  Set(4, 1, "1");
  EXPECT_EQ(Press(TCommand::Heterogeneity), "Invalid floating point operation.");
  ASSERT_EQ(Press(TCommand::Curve), std::nullopt);
  Set(3, 7, "0");
  ASSERT_EQ(Execute(), std::nullopt);
  EXPECT_EQ(Series(2, 4).Size(), 13);
  EXPECT_EQ(Series(2, 4).Last().X, 56);
}

}  // namespace
}  // namespace necksim::testing
