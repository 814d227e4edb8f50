// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/Overlays.h"

#include <gtest/gtest.h>

#include "display/ChartStyle.h"

namespace necksim {
namespace {

// Checks the helpers that compare, label and keep curves beside a chart's current run. The misfit
// cases put a run into series 1 of a fresh Chart3 and compare measured points with it. The pin
// test takes data from a chart and a board into a TOverlay and then into TOverlays, whose revision
// has to move when a removal succeeds and stay when nothing matched.
TChart Chart3With(const std::vector<TPoint>& run) {
  TChart chart(ChartStyles()[2]);
  for (const TPoint& p : run) chart.AddPoint(1, p.X, p.Y);
  return chart;
}

struct TMisfitCase {
  // Becomes the suffix of the generated test name, so it must be unique and hold only characters
  // that GoogleTest accepts there.
  const char* Name;
  std::vector<TPoint> Run;       // Chart3's series 1
  std::vector<TPoint> Measured;  // chart coordinates, load in kG
  double Rmse;                   // -1: none
  std::size_t Points;
};

class MeasuredMisfitCases : public testing::TestWithParam<TMisfitCase> {};

// Linear interpolation in x between the run's points; measured points beyond the run not counted.
TEST_P(MeasuredMisfitCases, ComparesWithTheFirstRepeat) {
  const TMisfitCase& c = GetParam();
  const TChart chart = Chart3With(c.Run);
  const std::optional<TMisfit> misfit = MeasuredMisfit(chart, c.Measured);
  // A negative Rmse asks for no result at all; the case's Points value is not compared then.
  if (c.Rmse < 0) {
    EXPECT_FALSE(misfit.has_value());
    return;
  }
  // Fatal, because the lines below dereference the optional.
  ASSERT_TRUE(misfit.has_value());
  EXPECT_DOUBLE_EQ(misfit->RmseKg, c.Rmse);
  EXPECT_EQ(misfit->Points, c.Points);
}

// At the run's points the differences are +1 and -1, giving sqrt((1 + 1) / 2) = 1 rather than a
// cancelled 0. At x = 0.25 the run interpolates to 12.5, so 15.5 is off by 3. At x = 0.5 it gives
// 15, so 17 is off by 2, while x = 2 and x = -1 lie outside the run and do not count.
INSTANTIATE_TEST_SUITE_P(
    Overlays, MeasuredMisfitCases,
    testing::Values(
        TMisfitCase{"AtTheRunsPoints", {{0, 10}, {1, 20}}, {{0, 11}, {1, 19}}, 1, 2},
        TMisfitCase{"Interpolated", {{0, 10}, {1, 20}}, {{0.25, 15.5}}, 3, 1},
        TMisfitCase{
            "BeyondTheRunNotCounted", {{0, 10}, {1, 20}}, {{0.5, 17}, {2, 99}, {-1, 0}}, 2, 1},
        TMisfitCase{"NoneReached", {{0, 10}, {1, 20}}, {{2, 1}}, -1, 0},
        TMisfitCase{"NoRun", {}, {{0, 1}}, -1, 0}),
    [](const testing::TestParamInfo<TMisfitCase>& param) { return std::string(param.param.Name); });

// Computed in extended precision as the cycle does: 0.01 as a double lies 2e-19 above 0.01L.
TEST(Overlays, LoadChartXStretchesTheFirstPerCent) {
  // The expected values lie on two straight pieces that meet at 0: up to 0.01 the slope is 30,
  // (0.005 - 0.01) * 30 = -0.15, and beyond it the slope is 1, 0.11 - 0.01 = 0.1.
  EXPECT_NEAR(ElongationToLoadChartX(0), -0.3, 1e-15);
  EXPECT_NEAR(ElongationToLoadChartX(0.005), -0.15, 1e-15);
  EXPECT_NEAR(ElongationToLoadChartX(0.01), 0, 1e-15);
  EXPECT_NEAR(ElongationToLoadChartX(0.11), 0.1, 1e-15);
}

// Only the cells whose text differs from the default written with the board's separator.
TEST(Overlays, ChangedParametersNameTheCellsThatDifferFromTheDefaults) {
  for (const char separator : {'.', ','}) {
    TBoard board;
    board.SetDecimalSeparator(separator);
    board.FillDefaults();
    EXPECT_EQ(ChangedParameters(board), "");
    board.SetCell(3, 7, "3000");
    // Set after CycleLimit but expected before it, so the text does not follow the order of the
    // edits.
    board.SetCell(1, 3, separator == ',' ? "0,002" : "0.002");
    EXPECT_EQ(ChangedParameters(board), separator == ',' ? "LoadingRate=0,002; CycleLimit=3000"
                                                         : "LoadingRate=0.002; CycleLimit=3000");
  }
}

TEST(Overlays, PinKeepsTheRunCurvesNotTheReferences) {
  TChart chart(ChartStyles()[2]);
  chart.AddPoint(0, 0, 100);  // the reference load
  chart.AddPoint(1, 0, 1);
  chart.AddPoint(1, 1, 2);
  chart.AddPoint(3, 0, 5);
  TBoard board;
  board.FillDefaults();
  const TOverlay pin = PinCurves(chart, board);
  EXPECT_EQ(pin.Chart, "Chart3");
  EXPECT_EQ(pin.Label, "");
  // Series 0 is left out although it holds a point, and series 2 is left out because it is empty;
  // 1 and 3 remain.
  ASSERT_EQ(pin.Curves.size(), 2u);
  EXPECT_EQ(pin.Curves[0].Series, 1);
  EXPECT_EQ(pin.Curves[0].Points.size(), 2u);
  EXPECT_EQ(pin.Curves[1].Series, 3);

  TOverlays overlays;
  overlays.Add(pin);
  const std::uint64_t revision = overlays.Revision();
  // The chart name matches but the kind does not, so the pinned overlay has to stay.
  EXPECT_FALSE(overlays.Remove("Chart3", TOverlay::TKind::Measured));
  EXPECT_EQ(overlays.Revision(), revision);
  EXPECT_TRUE(overlays.Remove("Chart3", TOverlay::TKind::Pinned));
  EXPECT_TRUE(overlays.All().empty());
  EXPECT_GT(overlays.Revision(), revision);
}

}  // namespace
}  // namespace necksim
