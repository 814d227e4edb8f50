// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/Chart.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "display/ChartTables.h"
#include "platform/CommandError.h"
#include "support/ErrorText.h"

namespace necksim {
namespace {

using necksim::support::ErrorText;

// Checks TChart's access to its series by index, and the fixed style tables that ChartStyles()
// returns. The index tests build a fresh TChart from one table entry and work on it through
// AddPoint, ClearSeries and Series; the style tests build no chart and read the tables alone.
// Chart numbers passed to the helper and held in the parameter structs are one-based, like the
// names Chart1 to Chart4, while series indices are zero-based: SeriesStyle(2, 1) reads
// ChartStyles()[1].Series[1]. The helper checks no range itself, so a chart number below 1 would
// wrap to a huge subscript.
const TSeriesStyle& SeriesStyle(int chart, int index) {
  return ChartStyles()[static_cast<std::size_t>(chart - 1)].Series[static_cast<std::size_t>(index)];
}

// ---------------------------------------------------------------------------------------------
// Series by index

struct TCountCase {
  int Chart;
  // Valid series indices run from 0 to Count - 1.
  int Count;
};

class ChartSeriesCount : public testing::TestWithParam<TCountCase> {};

TEST_P(ChartSeriesCount, HasItsFixedSeriesAndNoMore) {
  const TChart chart(ChartStyles()[static_cast<std::size_t>(GetParam().Chart - 1)]);
  EXPECT_EQ(chart.SeriesCount(), GetParam().Count);
  // Ties the table order to the names: entry 0 has to be Chart1, entry 3 Chart4.
  EXPECT_EQ(chart.Style().Name, "Chart" + std::to_string(GetParam().Chart));
  // Each index below the count must already be reachable on a new chart, before any point was
  // added.
  for (int index = 0; index < GetParam().Count; ++index) EXPECT_TRUE(chart.Series(index).Empty());
}

INSTANTIATE_TEST_SUITE_P(Chart, ChartSeriesCount,
                         testing::Values(TCountCase{1, 6}, TCountCase{2, 7}, TCountCase{3, 10},
                                         TCountCase{4, 14}));

struct TIndexCase {
  int Chart;
  int Index;
  // The exact error text, which has to quote the rejected index as a signed number.
  const char* Message;
};

class ChartIndexError : public testing::TestWithParam<TIndexCase> {};

TEST_P(ChartIndexError, AMissingIndexIsAListIndexError) {
  TChart chart(ChartStyles()[static_cast<std::size_t>(GetParam().Chart - 1)]);
  const int index = GetParam().Index;
  // Reading, adding and clearing must all reject the index with the same text, so each of these
  // paths needs the range check.
  EXPECT_EQ(ErrorText([&] { chart.Series(index); }), GetParam().Message);
  EXPECT_EQ(ErrorText([&] { chart.AddPoint(index, 1, 1); }), GetParam().Message);
  EXPECT_EQ(ErrorText([&] { chart.ClearSeries(index); }), GetParam().Message);
  // The const reference can only call a const Series, so read-only access is checked separately
  // from the call on the mutable chart.
  const TChart& constChart = chart;
  EXPECT_EQ(ErrorText([&] { constChart.Series(index); }), GetParam().Message);
}

// Each chart is tried at its series count, the first index past the end (6, 7, 10, 14). -1 is the
// nearest negative index, and INT_MIN shows that the most negative one is rejected and printed
// unchanged.
INSTANTIATE_TEST_SUITE_P(Chart, ChartIndexError,
                         testing::Values(TIndexCase{1, -1, "List index out of bounds (-1)"},
                                         TIndexCase{1, 6, "List index out of bounds (6)"},
                                         TIndexCase{2, 7, "List index out of bounds (7)"},
                                         TIndexCase{3, 10, "List index out of bounds (10)"},
                                         TIndexCase{4, 14, "List index out of bounds (14)"},
                                         TIndexCase{4, INT_MIN,
                                                    "List index out of bounds (-2147483648)"}));

TEST(Chart, OperationsByIndexReachTheirSeriesOnly) {
  // Entry 3 is Chart4 with 14 series, so 13 and 0 are its last and first index.
  TChart chart(ChartStyles()[3]);
  chart.AddPoint(13, 2, 20);
  chart.AddPoint(13, 1, 10);
  chart.AddPoint(0, 5, 50);
  ASSERT_EQ(chart.Series(13).Size(), 2);
  // The point at x = 1 was added second but comes first, because a series keeps its points in x
  // order.
  EXPECT_EQ(chart.Series(13).At(0).X, 1);
  EXPECT_EQ(chart.Series(13).At(0).Y, 10);
  EXPECT_EQ(chart.Series(0).Size(), 1);
  // The twelve series between the two that were written must stay empty.
  for (int index = 1; index < 13; ++index) EXPECT_TRUE(chart.Series(index).Empty()) << index;
  chart.ClearSeries(13);
  EXPECT_TRUE(chart.Series(13).Empty());
  EXPECT_EQ(chart.Series(0).Size(), 1);
}

TEST(Chart, RevisionMovesOnWhenAnySeriesChanges) {
  TChart chart(ChartStyles()[2]);
  const std::uint64_t start = chart.Revision();
  // Index 9 is the last series of Chart3, so a change at the far end has to reach the chart's
  // revision too.
  chart.AddPoint(9, 0, 0);
  const std::uint64_t afterAdd = chart.Revision();
  EXPECT_NE(afterAdd, start);
  chart.ClearSeries(9);
  // Only inequality with the preceding value is required; a revision tells that something changed,
  // not by how much.
  EXPECT_NE(chart.Revision(), afterAdd);
}

// ---------------------------------------------------------------------------------------------
// Styles

TEST(ChartStyle, GeometryOfTheFourCharts) {
  const auto& charts = ChartStyles();
  // Fatal on a mismatch, since the loop below subscripts all four entries.
  ASSERT_EQ(charts.size(), 4u);
  // Each row is left, top, width, height. Chart2 starts at negative coordinates, so the position
  // fields must be signed.
  const int expected[4][4] = {
      {144, 336, 306, 240}, {-32, -24, 1067, 153}, {450, 380, 570, 321}, {582, 128, 428, 281}};
  for (std::size_t c = 0; c < 4; ++c) {
    EXPECT_EQ(charts[c].Left, expected[c][0]) << c;
    EXPECT_EQ(charts[c].Top, expected[c][1]) << c;
    EXPECT_EQ(charts[c].Width, expected[c][2]) << c;
    EXPECT_EQ(charts[c].Height, expected[c][3]) << c;
  }
}

TEST(ChartStyle, OnlyChart2HasNoBevel) {
  EXPECT_TRUE(ChartStyles()[0].Bevel);
  EXPECT_FALSE(ChartStyles()[1].Bevel);
  EXPECT_TRUE(ChartStyles()[2].Bevel);
  EXPECT_TRUE(ChartStyles()[3].Bevel);
}

TEST(ChartStyle, Chart2HasTwoPointSeriesWithTheirRectangles) {
  const TSeriesStyle& green = SeriesStyle(2, 1);
  EXPECT_EQ(green.Kind, TSeriesKind::Point);
  EXPECT_EQ(green.SeriesColor, clGreen);
  EXPECT_EQ(green.PointerHalfWidth, 1);
  EXPECT_EQ(green.PointerHalfHeight, 2);
  const TSeriesStyle& yellow = SeriesStyle(2, 2);
  EXPECT_EQ(yellow.Kind, TSeriesKind::Point);
  EXPECT_EQ(yellow.SeriesColor, clYellow);
  EXPECT_EQ(yellow.PointerHalfWidth, 1);
  EXPECT_EQ(yellow.PointerHalfHeight, 1);
  // Together with indices 1 and 2 above, this covers all seven series of Chart2.
  for (int index : {0, 3, 4, 5, 6}) EXPECT_EQ(SeriesStyle(2, index).Kind, TSeriesKind::FastLine);
}

TEST(ChartStyle, Chart2LinesAndTheirSeriesColours) {
  for (int index : {0, 3, 6}) {
    // Pen colour and series colour are separate fields: these lines have a blue pen but a red
    // series colour, so neither can stand in for the other.
    EXPECT_EQ(SeriesStyle(2, index).PenColor, clBlue) << index;
    EXPECT_EQ(SeriesStyle(2, index).SeriesColor, clRed) << index;
    EXPECT_EQ(SeriesStyle(2, index).PenWidth, 1) << index;
  }
  for (int index : {4, 5}) {
    EXPECT_EQ(SeriesStyle(2, index).PenColor, clBlack) << index;
    EXPECT_EQ(SeriesStyle(2, index).PenWidth, 2) << index;
  }
}

TEST(ChartStyle, Chart3PenStylesAndCrossCursors) {
  const TPenStyle styles[10] = {TPenStyle::Dot,     TPenStyle::Solid,   TPenStyle::Solid,
                                TPenStyle::Solid,   TPenStyle::FineDot, TPenStyle::DashDotDot,
                                TPenStyle::DashDot, TPenStyle::Dot,     TPenStyle::DashDot,
                                TPenStyle::Solid};
  for (int index = 0; index < 10; ++index) {
    const TSeriesStyle& s = SeriesStyle(3, index);
    EXPECT_EQ(s.PenStyle, styles[index]) << index;
    EXPECT_EQ(s.PenColor, clBlack) << index;
    EXPECT_EQ(s.PenWidth, 1) << index;
    // True for indices 0 and 5 and false for the other eight, so a cursor flag set on a wrong
    // series fails as well.
    EXPECT_EQ(s.CrossCursor, index == 0 || index == 5) << index;
  }
}

TEST(ChartStyle, Chart1AndChart4Lines) {
  EXPECT_EQ(SeriesStyle(1, 0).PenColor, clRed);
  for (int index = 1; index < 6; ++index) EXPECT_EQ(SeriesStyle(1, index).PenColor, clGreen);
  // The names follow no formula from the index: index 7 is Series24, index 8 is Series14 and index
  // 9 is Series32. Reordering the table would therefore break this list.
  const char* names[14] = {"Series17", "Series18", "Series19", "Series20", "Series21",
                           "Series22", "Series23", "Series24", "Series14", "Series32",
                           "Series33", "Series34", "Series35", "Series36"};
  for (int index = 0; index < 14; ++index) {
    const TSeriesStyle& s = SeriesStyle(4, index);
    EXPECT_EQ(s.Name, names[index]) << index;
    EXPECT_EQ(s.Kind, TSeriesKind::FastLine) << index;
    EXPECT_EQ(s.PenColor, clRed) << index;
    EXPECT_EQ(s.PenStyle, TPenStyle::Solid) << index;
    EXPECT_EQ(s.PenWidth, 1) << index;
  }
}

}  // namespace
}  // namespace necksim
