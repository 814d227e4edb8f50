// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/Series.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace necksim {
namespace {

// The ordering rule point by point: append when x is at least the last x, otherwise scan back
// over the points with a larger x and insert after the first one that is not larger.
class TReferenceSeries {
 public:
  void Clear() { List.clear(); }
  void AddPoint(double x, double y) {
    // The comparison includes equality, so an equal x is appended, and -0 counts as equal to 0.
    if (List.empty() || x >= List.back().X) {
      List.push_back({x, y});
      return;
    }
    std::size_t at = List.size();
    while (at > 0 && List[at - 1].X > x) --at;
    // Here `at` is the number of leading points whose x is not larger. With x at 1, 3, 3, 5 a new
    // 3 stops at 3 and lands before the 5; when every x is larger, `at` is 0 and the point goes to
    // the front.
    List.insert(List.begin() + static_cast<std::ptrdiff_t>(at), TPoint{x, y});
  }
  // A count of 0 adds nothing. Each x is computed from x0 rather than by repeated addition, which
  // matters near 2^53, where the sums get rounded.
  void AddPointRun(double x0, std::int64_t count, double y) {
    for (std::int64_t i = 0; i < count; ++i) AddPoint(x0 + static_cast<double>(i), y);
  }
  const std::vector<TPoint>& Points() const { return List; }

 private:
  std::vector<TPoint> List;
};

std::uint64_t Bits(double value) {
  return std::bit_cast<std::uint64_t>(value);
}

// Bitwise comparison, so that -0 and 0 count as different values.
::testing::AssertionResult SamePoints(const std::vector<TPoint>& actual,
                                      const std::vector<TPoint>& expected) {
  // Has to come first: the loop subscripts both vectors with the same index.
  if (actual.size() != expected.size())
    return ::testing::AssertionFailure()
           << "size " << actual.size() << ", expected " << expected.size();
  for (std::size_t i = 0; i < actual.size(); ++i) {
    if (Bits(actual[i].X) != Bits(expected[i].X) || Bits(actual[i].Y) != Bits(expected[i].Y))
      return ::testing::AssertionFailure()
             << "point " << i << " is (" << actual[i].X << ", " << actual[i].Y << "), expected ("
             << expected[i].X << ", " << expected[i].Y << ")";
  }
  return ::testing::AssertionSuccess();
}

// ---------------------------------------------------------------------------------------------
// The ordering rule

TEST(Series, AppendsPointsInAscendingX) {
  TSeries series;
  series.AddPoint(1, 10);
  series.AddPoint(2, 20);
  series.AddPoint(2.5, 25);
  EXPECT_TRUE(SamePoints(series.Points(), {{1, 10}, {2, 20}, {2.5, 25}}));
  EXPECT_EQ(series.Size(), 3);
}

TEST(Series, EqualXGoesAfterTheExistingOnes) {
  TSeries series;
  series.AddPoint(1, 1);
  series.AddPoint(3, 1);
  series.AddPoint(3, 2);
  series.AddPoint(5, 1);
  // Arrival order among equal x is visible only through y, hence the different y values at 3.
  series.AddPoint(3, 3);  // in front of 5, after both points at 3
  series.AddPoint(1, 4);  // after the point at 1
  EXPECT_TRUE(SamePoints(series.Points(), {{1, 1}, {1, 4}, {3, 1}, {3, 2}, {3, 3}, {5, 1}}));
}

TEST(Series, SmallerXThanAllGoesToTheFront) {
  TSeries series;
  series.AddPoint(5, 1);
  series.AddPoint(6, 2);
  series.AddPoint(0, 3);
  series.AddPoint(-0.3, 4);
  EXPECT_TRUE(SamePoints(series.Points(), {{-0.3, 4}, {0, 3}, {5, 1}, {6, 2}}));
}

TEST(Series, OutOfOrderArrivalsEndInXOrderEachYWithItsX) {
  TSeries series;
  for (double x : {4.0, 1.0, 3.0, 0.5, 2.0, 5.0, 1.5}) series.AddPoint(x, 10 * x);
  // With y = 10 * x, a y that was moved without its x would show up.
  std::vector<TPoint> expected;
  for (double x : {0.5, 1.0, 1.5, 2.0, 3.0, 4.0, 5.0}) expected.push_back({x, 10 * x});
  EXPECT_TRUE(SamePoints(series.Points(), expected));
}

TEST(Series, NegativeAndPositiveZeroAreKeptApart) {
  TSeries series;
  // All four x compare equal, so the points stay in order of arrival. The differing signs of zero
  // show that neither coordinate is normalised or merged with its neighbour.
  series.AddPoint(0.0, -0.0);
  series.AddPoint(-0.0, 0.0);  // equal x: appended after
  series.AddPoint(-0.0, -0.0);
  series.AddPoint(0.0, 0.0);
  EXPECT_TRUE(SamePoints(series.Points(), {{0.0, -0.0}, {-0.0, 0.0}, {-0.0, -0.0}, {0.0, 0.0}}));
}

TEST(Series, PointRunEqualsItsPointsOneByOne) {
  TSeries series;
  series.AddPoint(2.5, 7);
  series.AddPointRun(0, 5, 1);  // 0 .. 4, the first three in front of 2.5
  series.AddPointRun(4, 3, 1);  // 4 .. 6 after the 4 already there
  EXPECT_TRUE(SamePoints(
      series.Points(), {{0, 1}, {1, 1}, {2, 1}, {2.5, 7}, {3, 1}, {4, 1}, {4, 1}, {5, 1}, {6, 1}}));
  // One single point, five from the first run and three from the second.
  EXPECT_EQ(series.Size(), 9);
}

TEST(Series, InsertIntoTheMiddleOfAnEvenlySpacedRun) {
  TSeries series;
  series.AddPointRun(0, 10, 1);
  series.AddPoint(4, 2);    // after the 4 of the run
  series.AddPoint(6.5, 3);  // between 6 and 7
  series.AddPoint(0, 4);    // after the first point
  EXPECT_TRUE(SamePoints(series.Points(), {{0, 1},
                                           {0, 4},
                                           {1, 1},
                                           {2, 1},
                                           {3, 1},
                                           {4, 1},
                                           {4, 2},
                                           {5, 1},
                                           {6, 1},
                                           {6.5, 3},
                                           {7, 1},
                                           {8, 1},
                                           {9, 1}}));
}

TEST(Series, ClearEmptiesTheSeries) {
  TSeries series;
  series.AddPointRun(0, 3, 1);
  series.Clear();
  EXPECT_TRUE(series.Empty());
  EXPECT_EQ(series.Size(), 0);
  EXPECT_TRUE(series.Points().empty());
  // Smaller than the cleared x values 0 to 2, so any point left over would appear behind it.
  series.AddPoint(-1, 2);
  EXPECT_TRUE(SamePoints(series.Points(), {{-1, 2}}));
}

TEST(Series, AtAndLastReadTheStoredPoints) {
  TSeries series;
  series.AddPointRun(10, 4, 1);
  series.AddPoint(11.5, 2);
  series.AddPoint(3, 3);
  // The stored x values are now 3, 10, 11, 11.5, 12, 13, so At has to find its way across a front
  // insertion and a split run.
  const std::vector<TPoint> points = series.Points();
  for (std::int64_t i = 0; i < series.Size(); ++i) {
    EXPECT_EQ(series.At(i).X, points[static_cast<std::size_t>(i)].X) << i;
    EXPECT_EQ(series.At(i).Y, points[static_cast<std::size_t>(i)].Y) << i;
  }
  // Last means the largest x, not the latest arrival, which was x = 3.
  EXPECT_EQ(series.Last().X, 13);
  EXPECT_EQ(series.Last().Y, 1);
  // Size() is the first index past the end; reading there, at -1 or from an empty series throws
  // instead of returning a point.
  EXPECT_THROW(series.At(series.Size()), std::out_of_range);
  EXPECT_THROW(series.At(-1), std::out_of_range);
  EXPECT_THROW(TSeries().Last(), std::out_of_range);
}

TEST(Series, RepeatedAndEvenlySpacedAppendsShareRuns) {
  TSeries series;
  series.AddPointRun(0, 1000000, 5);
  for (int i = 0; i < 1000; ++i) series.AddPoint(2000000, 6);
  EXPECT_EQ(series.Size(), 1001000);
  // One run can hold the evenly spaced million and another the thousand repeats. More runs would
  // mean that storage grows with the number of points.
  EXPECT_LE(series.Runs().size(), 2u);
  std::int64_t counted = 0;
  for (const TPointRun& run : series.Runs()) counted += run.Count();
  EXPECT_EQ(counted, series.Size());
  EXPECT_EQ(series.At(999999).X, 999999);
  EXPECT_EQ(series.Last().X, 2000000);
}

// A run's count shares its word with the step flag: counts beyond 32 bits keep both.
TEST(Series, RunsOfMoreThanTwoToThe32PointsKeepTheirCountAndStep) {
  // 2^40 points are far too many to expand, so this test reads Runs, At, Last and Size and does
  // not call Points.
  constexpr std::int64_t many = std::int64_t{1} << 40;
  TSeries series;
  series.AddPointRun(0, many, 5);
  series.AddPoint(-1, 7);
  series.AddPoint(7, 7);  // inside the step run: splits it
  // The runs are the point at -1, the steps 0 to 7, the new point at 7, and the steps from 8 on.
  // The new 7 goes after the run's own 7, so the first part keeps 8 points and the rest has many -
  // 8.
  ASSERT_EQ(series.Runs().size(), 4u);
  EXPECT_EQ(series.Size(), many + 2);
  EXPECT_EQ(series.Runs()[1].Count(), 8);
  EXPECT_TRUE(series.Runs()[1].Step());
  EXPECT_EQ(series.Runs()[2].Count(), 1);
  EXPECT_FALSE(series.Runs()[2].Step());
  EXPECT_EQ(series.Runs()[3].Count(), many - 8);
  EXPECT_TRUE(series.Runs()[3].Step());
  EXPECT_EQ(series.Last().X, static_cast<double>(many - 1));
  EXPECT_EQ(series.At(many + 1).X, static_cast<double>(many - 1));
  // Index 0 is x = -1 and indices 1 to 8 are x = 0 to 7, which puts the inserted point at 9 and x
  // = 8 at 10.
  EXPECT_EQ(series.At(9).X, 7);
  EXPECT_EQ(series.At(9).Y, 7);
  EXPECT_EQ(series.At(10).X, 8);
}

TEST(Series, RevisionMovesOnWithEveryChange) {
  TSeries series;
  std::uint64_t last = series.Revision();
  // Each call also stores the revision it saw, so it compares with the previous operation and not
  // with the start. Call it exactly once after each change.
  auto changed = [&] {
    const std::uint64_t now = series.Revision();
    const bool moved = now != last;
    last = now;
    return moved;
  };
  series.AddPoint(1, 1);
  EXPECT_TRUE(changed());
  series.AddPoint(1, 1);  // a repeated point extends the run, still a change
  EXPECT_TRUE(changed());
  series.AddPointRun(2, 5, 1);
  EXPECT_TRUE(changed());
  series.AddPoint(0, 1);  // in front
  EXPECT_TRUE(changed());
  series.AddPoint(3.5, 2);  // inside the run
  EXPECT_TRUE(changed());
  series.Clear();
  EXPECT_TRUE(changed());
  series.AddPointRun(0, 3, 2);
  EXPECT_TRUE(changed());
}

// ---------------------------------------------------------------------------------------------
// Property: any mix of operations stores exactly what the rule stores point by point.

TEST(Series, MatchesThePointByPointRuleOnRandomOperations) {
  // The fixed seed repeats the same sequence of operations in each run, so a reported step number
  // can be reproduced.
  std::mt19937 random(20240611);
  auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const double ys[] = {0.0, -0.0, 1.0, 2.5, -3.0};
  // Integral x (runs may step), quarter x, both zeros and a large x near the 2^53 limit.
  auto pickX = [&]() -> double {
    // Seven draws in ten take the default branch, whose small range of -2 to 22 makes equal x
    // values and insertions into existing runs frequent.
    switch (below(10)) {
      case 0:
        return -0.0;
      case 1:
        return below(80) / 4.0 - 2.0;
      case 2:
        // The sums pass 2^53 = 9007199254740992, above which doubles are 2 apart and odd values
        // get rounded.
        return 9007199254740980.0 + below(20);
      default:
        return below(25) - 2;
    }
  };

  TSeries series;
  TReferenceSeries reference;
  // Only the single-point branch updates this. After a run or a Clear the repeated point may thus
  // belong in the middle or in an empty series.
  TPoint lastAdded{0, 0};
  for (int step = 0; step < 6000; ++step) {
    // Out of 100 draws, 1 clears, 14 repeat the last single point, 15 add a run and 70 add a new
    // point.
    const int kind = below(100);
    if (kind < 1) {
      series.Clear();
      reference.Clear();
    } else if (kind < 15) {
      // The same point again, as the cycle-by-cycle series often receive.
      series.AddPoint(lastAdded.X, lastAdded.Y);
      reference.AddPoint(lastAdded.X, lastAdded.Y);
    } else if (kind < 30) {
      // A run from the large start can cross 2^53, where its x values no longer step by 1:
      // 9007199254740985 + 8 rounds back to 9007199254740992, the x of the point before it.
      const double x0 = below(10) == 0 ? 9007199254740985.0 : below(30) - 3;
      // From 0 to 11, so empty runs are covered too.
      const std::int64_t count = below(12);
      const double y = ys[below(5)];
      series.AddPointRun(x0, count, y);
      reference.AddPointRun(x0, count, y);
    } else {
      // The braces evaluate left to right, so x is drawn before y and the random sequence stays
      // the same everywhere.
      lastAdded = {pickX(), ys[below(5)]};
      series.AddPoint(lastAdded.X, lastAdded.Y);
      reference.AddPoint(lastAdded.X, lastAdded.Y);
    }
    // Compared after each step and fatal, so the test stops at the first operation that differs.
    ASSERT_EQ(series.Size(), static_cast<std::int64_t>(reference.Points().size()))
        << "step " << step;
    ASSERT_TRUE(SamePoints(series.Points(), reference.Points())) << "step " << step;
  }
}

}  // namespace
}  // namespace necksim
