// SPDX-License-Identifier: GPL-3.0-or-later
#include <cmath>

#include "SimulationFixture.h"
#include "platform/Arithmetic.h"
#include "simulation/LoadingCycle.h"
#include "simulation/RunSetUp.h"

namespace necksim::testing {
namespace {

using TRunSetUpTest = TSimulationTest;

// Calls SetUpRun directly instead of pressing Execute, so the derived values and reference curves
// can be read before a cycle changes them.
TEST_F(TRunSetUpTest, DefaultBoardDerivedValuesAndReferenceCurves) {
  PrepareStores();
  TRunState run;
  TFaultScope faults;
  SetUpRun(run, *Program);
  EXPECT_EQ(run.TemperatureFactor, 1.0);
  EXPECT_EQ(run.SteadyStrainIndex, 644);
  EXPECT_EQ(run.ReferenceLoad, 1314.404);
  EXPECT_EQ(run.RepeatIndex, 0);
  EXPECT_FALSE(run.ProbeEnabled);
  EXPECT_EQ(run.YoungModulus, 10000);
  EXPECT_EQ(run.GaugeLength, 20);
  EXPECT_EQ(run.MeasureStep, 0.03);

  const TSeries& reference = Series(3, 0);
  ASSERT_EQ(reference.Size(), 23);
  EXPECT_EQ(reference.At(0).X, 0);
  EXPECT_EQ(reference.Last().X, 1.1);
  EXPECT_EQ(reference.Last().Y, 1314.404);

  // The section count drawn as a level line at 40, with one point for each X from 0 to 250.
  ASSERT_EQ(Series(2, 0).Size(), 251);
  EXPECT_EQ(Series(2, 0).Last().X, 250);
  EXPECT_EQ(Series(2, 0).Last().Y, 40);
  // Diameters of the thickest and thinnest possible sections at constant volume.
  ASSERT_EQ(Series(4, 0).Size(), 251);
  // 5.092 is twice the radius 2.5 + 46 / 1000 of the thickest section. At strain 1 the length has
  // doubled, so at constant volume the area halves and the diameter shrinks by the square root of
  // 2, to about 3.601.
  EXPECT_EQ(Series(4, 0).At(0).Y, 5.092);
  EXPECT_DOUBLE_EQ(Series(4, 0).Last().Y, 5.092 / std::sqrt(2.0));
  EXPECT_EQ(Series(4, 1).At(0).Y, 5);
  EXPECT_DOUBLE_EQ(Series(4, 1).Last().Y, 5 / std::sqrt(2.0));
  EXPECT_EQ(Series(4, 1).Last().X, 1);
}

TEST_F(TRunSetUpTest, StiffnessIsAreaTimesModulusPerStrainUnit) {
  PrepareStores();
  TRunState run;
  TFaultScope faults;
  SetUpRun(run, *Program);
  // Set by hand because no repeat is started here; InitialiseSections takes the sections' strain
  // rate from it.
  run.LoadingRate = 1.1;
  InitialiseSections(run, Program->Profile);
  const double radius = 2.5 + 46 / 1000.0;  // section 3 is the thickest, deviation 46
  EXPECT_NEAR(run.Stiffness[3], radius * radius * 10000 * 3.14 / 100000, 1e-12);
  // A section without deviation: 6.25 * 31400 / 100000 = 1.9625. Exact equality holds because the
  // expected value is worked out in long double and passed through Store; section 3 above uses a
  // double radius and needs a tolerance.
  EXPECT_EQ(run.Stiffness[37], Store(2.5L * 2.5L * (10000 * 3.14L) / 100000));
  EXPECT_EQ(run.StrainRate[40], 1.1);
  // Sections are numbered 1 to 40, so entry 41 lies past the last one and stays zero.
  EXPECT_EQ(run.Stiffness[41], 0);
}

// The set-up succeeds with a zero SteadyStrainIndex, so a run record with one repeat exists. The
// plot interval divides by that index, so it is left empty.
TEST_F(TRunSetUpTest, WithoutACurveTheFirstCycleDividesByZero) {
  ASSERT_EQ(Press(TCommand::Heterogeneity), std::nullopt);
  EXPECT_EQ(Execute(), "Floating point division by zero.");
  const TRunRecord& run = LastRun();
  EXPECT_EQ(run.SteadyStrainIndex, 0);
  EXPECT_EQ(run.ReferenceLoad, 0);
  EXPECT_EQ(run.PlotInterval, std::nullopt);
  EXPECT_EQ(Series(3, 0).Size(), 23);
  EXPECT_EQ(Series(3, 0).Last().Y, 0);
  ASSERT_EQ(run.Repeats.size(), 1u);
  EXPECT_EQ(run.Repeats[0].StopMessage, std::nullopt);
  EXPECT_EQ(run.Repeats[0].LastCycle, 0);
}

TEST_F(TRunSetUpTest, SectionCountLineAccumulatesOverPresses) {
  PrepareStores();
  ASSERT_EQ(Execute(), std::nullopt);
  ASSERT_EQ(Execute(), std::nullopt);
  // Two presses of 251 points each. The third run, with 30 sections, adds its own 251 without
  // removing the earlier 502.
  EXPECT_EQ(Series(2, 0).Size(), 502);
  Set(4, 1, "30");
  ASSERT_EQ(Press(TCommand::Heterogeneity), std::nullopt);
  ASSERT_EQ(Execute(), std::nullopt);
  int at30 = 0, at40 = 0;
  Series(2, 0).ForEachPoint([&](TPoint p) {
    at30 += p.Y == 30;
    at40 += p.Y == 40;
  });
  EXPECT_EQ(at30, 251);
  EXPECT_EQ(at40, 502);
}

TEST_F(TRunSetUpTest, ConversionFailureAtTheStartChangesNothing) {
  PrepareStores();
  const auto before = Series(2, 0).Size();
  Set(2, 5, "0,03");
  EXPECT_EQ(Execute(), "'0,03' is not a valid floating point value.");
  EXPECT_EQ(Series(2, 0).Size(), before);
  // The press itself is recorded, but without a run record, since the failure comes before the run
  // begins.
  EXPECT_EQ(Program->Presses.back().Run, std::nullopt);
}

// The text "0" converts without error, so the failure comes from the arithmetic of the set-up and
// not from reading the cell.
TEST_F(TRunSetUpTest, ZeroTemperatureIsADivisionByZero) {
  PrepareStores();
  Set(3, 3, "0");
  EXPECT_EQ(Execute(), "Floating point division by zero.");
  EXPECT_EQ(Program->Presses.back().Run, std::nullopt);
}

struct TPlotIntervalCase {
  std::int32_t SteadyStrainIndex, PlotInterval;
};

class TPlotIntervalTest : public ::testing::TestWithParam<TPlotIntervalCase> {};

// The interval is 10000 / index, rounded: 644 gives 15.53 and so 16, while the halves 12.5 (index
// 800) and 62.5 (index 160) go down to the even 12 and 62.
TEST_P(TPlotIntervalTest, RoundsHalvesToEven) {
  TFaultScope faults;
  EXPECT_EQ(PlotIntervalOf(GetParam().SteadyStrainIndex), GetParam().PlotInterval);
}

INSTANTIATE_TEST_SUITE_P(Table, TPlotIntervalTest,
                         ::testing::Values(TPlotIntervalCase{644, 16}, TPlotIntervalCase{800, 12},
                                           TPlotIntervalCase{160, 62}, TPlotIntervalCase{400, 25},
                                           TPlotIntervalCase{1, 10000}));

}  // namespace
}  // namespace necksim::testing
