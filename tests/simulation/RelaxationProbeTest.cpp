// SPDX-License-Identifier: GPL-3.0-or-later
#include <cmath>

#include "SimulationFixture.h"
#include "display/Texts.h"
#include "platform/Arithmetic.h"
#include "simulation/RelaxationProbe.h"

namespace necksim::testing {
namespace {

class TProbeTest : public TSimulationTest {
 protected:
  // The mode is set before each test body, so each Execute in these tests measures unless the test
  // changes the mode.
  TProbeTest() { Program->Mode = TMode::Measure; }
};

TEST_F(TProbeTest, FirstProbeAtPeriodMinusOneSetsTheLabelsLaterOnesDoNot) {
  PrepareStores();
  ASSERT_EQ(Execute(), std::nullopt);
  const auto& probes = LastRun().Probes;
  ASSERT_EQ(probes.size(), 3u);
  // ProbePeriod = 0.03 / (TimeStep * 1.1) = 465.8 -> 466.
  EXPECT_EQ(probes[0].Cycle, 465);
  // A probe falls in the last cycle of each period: 465, 931 and 1397, which is all that fits into
  // the default run of 1401 cycles.
  EXPECT_EQ(probes[1].Cycle, 2 * 466 - 1);
  EXPECT_EQ(Program->Labels[3], std::string(Texts::Label4Prefix) + "10860");  // the first probe's E
  // The first and last probes differ, so a label that followed the latest probe would not show the
  // first one's value.
  EXPECT_NE(probes[2].MeasuredE, probes[0].MeasuredE);
}

TEST_F(TProbeTest, PeriodOneProbesEveryCycleAndKeepsUnmeasurableRatesAtZero) {
  PrepareStores();
  Set(2, 5, "0.0000644");  // MeasureStep = TimeStep * LoadingRate
  // Cycles 0 to 3 run under this limit, and with a period of 1 each has its own probe, which makes
  // four.
  Set(3, 7, "3");
  ASSERT_EQ(Execute(), std::nullopt);
  const auto& probes = LastRun().Probes;
  ASSERT_EQ(probes.size(), 4u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(probes[i].Cycle, i);
  // In cycle 0 every load is 0, so the load ratios are 0: the three m keep their start value 0,
  // while E and A are computed.
  EXPECT_EQ(probes[0].MAverage, 0);
  EXPECT_EQ(probes[0].MHomogeneous, 0);
  EXPECT_EQ(probes[0].MLocal, 0);
  EXPECT_NE(probes[0].MeasuredE, 0);
  EXPECT_NE(probes[1].MAverage, 0);
  // The labels come from the first probe only.
  EXPECT_EQ(Program->Labels[0], std::string(Texts::Label1Prefix) + "0.00");
}

TEST_F(TProbeTest, ZeroPeriodIsAnIntegerDivisionByZero) {
  PrepareStores();
  // The quotient is 0.00001 / 0.0000644, about 0.16. The integer fault has its own message,
  // without the words "Floating point", and it ends the command in cycle 0.
  Set(2, 5, "0.00001");  // rounds to ProbePeriod 0
  EXPECT_EQ(Execute(), "Division by zero.");
  EXPECT_TRUE(LastRun().Probes.empty());
  EXPECT_EQ(LastRun().Repeats.at(0).LastCycle, 0);
}

TEST_F(TProbeTest, RateMultiplierOneEndsTheCommandWithAFloatingPointError) {
  PrepareStores();
  Set(2, 3, "1");
  const auto error = Execute();
  ASSERT_TRUE(error.has_value());
  // Dividing a nonzero value by zero and dividing zero by zero raise different floating-point
  // faults. Either is accepted here; what matters is that the command fails and records no probe.
  EXPECT_TRUE(*error == "Floating point division by zero." ||
              *error == "Invalid floating point operation.")
      << *error;
  EXPECT_TRUE(LastRun().Probes.empty());
}

TEST_F(TProbeTest, RateProgramRunsTheChangedRateUpToStep350AndAtStep500) {
  PrepareStores();
  // The limit is the cycle of the first probe, so the run ends right after it and the chart holds
  // the drawing of exactly one probe.
  Set(3, 7, "465");
  ASSERT_EQ(Execute(), std::nullopt);
  ASSERT_EQ(LastRun().Probes.size(), 1u);
  const TSeries& program = Series(3, 3);
  ASSERT_EQ(program.Size(), 1000);
  // The anchors all stand at the first x, in front of the 500 step points.
  const double anchorX = program.At(0).X;
  const double maxLoad = program.At(0).Y;
  for (int i = 0; i < 500; ++i) ASSERT_EQ(program.At(i).X, anchorX);
  // Steps count from 1 and follow the 500 anchors at indices 0 to 499, so step 1 is point 500 and
  // step 500 is point 999.
  auto step = [&](int H) { return program.At(499 + H); };
  EXPECT_LT(step(1).Y, maxLoad);
  EXPECT_LT(step(350).Y, maxLoad);
  // The load is back at the maximum from step 351 to step 499, and the last step returns to the
  // level of step 1. The points on both sides of each change are checked, so a shift by one step
  // would show.
  EXPECT_EQ(step(351).Y, maxLoad);
  EXPECT_EQ(step(499).Y, maxLoad);
  EXPECT_LT(step(500).Y, maxLoad);
  EXPECT_EQ(step(500).Y, step(1).Y);
  // The load curve ends at Elongation - 0.01; the secant has its two points.
  EXPECT_EQ(Series(3, 2).Size(), 500);
  EXPECT_EQ(Series(3, 9).Size(), 2);
  // The load curve spans 0.2 of elongation from the anchors to its last point.
  EXPECT_NEAR(Series(3, 2).Last().X - anchorX, 0.2, 1e-12);
}

TEST_F(TProbeTest, ResultCurvesGainTwoScaleMarksAndOnePointPerProbe) {
  PrepareStores();
  ASSERT_EQ(Execute(), std::nullopt);
  for (int series = 4; series <= 8; ++series) {
    SCOPED_TRACE(series);
    // Three probes add two marks and one result each, 3 * 3 = 9 points. They stand in order of x:
    // the marks at -0.3 from index 0, those at 0 from index 3, then the results.
    ASSERT_EQ(Series(3, series).Size(), 9);
    EXPECT_EQ(Series(3, series).At(0).X, -0.3);
    EXPECT_EQ(Series(3, series).At(3).X, 0);
    EXPECT_EQ(Series(3, series).Last().X, LastRun().Probes[2].Elongation);
  }
  // Series 7 and 8 are never cleared: a second command adds to them.
  ASSERT_EQ(Execute(), std::nullopt);
  EXPECT_EQ(Series(3, 7).Size(), 18);
  EXPECT_EQ(Series(3, 4).Size(), 9);
}

TEST_F(TProbeTest, OneSectionMakesTheHomogeneousPartTheNeck) {
  ASSERT_EQ(Press(TCommand::Heterogeneity), std::nullopt);
  Set(4, 1, "1");
  // The error is expected: the failed command leaves a section count of 1, which the presses below
  // go on to use.
  EXPECT_EQ(Press(TCommand::Heterogeneity), "Invalid floating point operation.");
  ASSERT_EQ(Press(TCommand::Curve), std::nullopt);
  ASSERT_EQ(Execute(), std::nullopt);
  const auto& probes = LastRun().Probes;
  ASSERT_FALSE(probes.empty());
  // With one section both exponents come from the same section, so they must agree exactly, not
  // just closely.
  for (const TProbeRecord& p : probes) EXPECT_EQ(p.MHomogeneous, p.MLocal);
}

TEST(TProbeComparisonTest, TheProbeChangesNothingOfTheRun) {
  // Each run gets a program of its own, so the two differ only in mode and share no stores or
  // charts.
  auto run = [](TMode mode) {
    auto program = std::make_unique<TProgram>();
    program->Board.SetDecimalSeparator('.');
    FormActivate(*program);
    program->Board.SetCell(2, 5, "0.005");  // a probe every 78 cycles
    program->Mode = mode;
    // EXPECT is used because the lambda returns a value, and the ASSERT macros return without one.
    for (TCommand command : {TCommand::Heterogeneity, TCommand::Curve, TCommand::Execute})
      EXPECT_EQ(Press(*program, command), std::nullopt);
    return program;
  };
  const auto plain = run(TMode::None);
  const auto probed = run(TMode::Measure);
  // Without this check the comparison could pass simply because no probe ran. A period of 78 gives
  // 17 probes in 1401 cycles.
  ASSERT_GT(probed->Presses.back().Run->Probes.size(), 10u);
  const TRepeatRecord& a = plain->Presses.back().Run->Repeats.at(0);
  const TRepeatRecord& b = probed->Presses.back().Run->Repeats.at(0);
  EXPECT_EQ(a.LastCycle, b.LastCycle);
  EXPECT_EQ(a.Elongation, b.Elongation);
  // (chart position 0..3, series): the load curve, the diameters, the strain marks, Chart2.
  const std::pair<int, int> series[] = {{2, 1}, {3, 2}, {3, 3}, {0, 5}, {1, 1},
                                        {1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}};
  // Only series that the run itself draws are listed; those the probe draws into differ by design.
  // Chart positions count from 0, so 2 is Chart3.
  for (const auto& [chart, index] : series) {
    SCOPED_TRACE("Chart" + std::to_string(chart + 1) + " series " + std::to_string(index));
    const auto left = plain->Charts[chart].Series(index).Points();
    const auto right = probed->Charts[chart].Series(index).Points();
    ASSERT_EQ(left.size(), right.size());
    for (std::size_t i = 0; i < left.size(); ++i) {
      ASSERT_EQ(left[i].X, right[i].X) << i;
      ASSERT_EQ(left[i].Y, right[i].Y) << i;
    }
  }
}

TEST(TRecoveryPointTest, WithoutARecoveryStepThePreviousValuesStand) {
  TFaultScope faults;
  TProbeState probe;
  for (int H = 1; H <= ProbeSteps; ++H) probe.ProbeMaxLoad[H] = 1000 + H;
  probe.Pcp2 = 7, probe.Slope2 = 8, probe.Stretch2 = 9;
  // An mk2 of 0 means that no recovery step was found. RecoveryPoint must then leave the three
  // results alone, so they are given values that the load table could not produce.
  probe.mk2 = 0;
  RecoveryPoint(probe, 1e-3);
  EXPECT_EQ(probe.Pcp2, 7);
  EXPECT_EQ(probe.Slope2, 8);
  EXPECT_EQ(probe.Stretch2, 9);
}

TEST(TRecoveryPointTest, SlopeIsCentralUpTo490AndOneSidedBeyond) {
  TFaultScope faults;
  TProbeState probe;
  // The load rises by exactly 2 per step, so the true slope is the same wherever it is measured.
  for (int H = 1; H <= ProbeSteps; ++H) probe.ProbeMaxLoad[H] = 1000 + 2.0 * H;
  struct TCase {
    int mk2;
    double Steps;  // steps spanned by the difference
  };
  // The difference reaches 10 steps to each side but ends at step 500: 390 to 410, 480 to 500, 485
  // to 500 and 490 to 500.
  for (const TCase c : {TCase{400, 20}, TCase{490, 20}, TCase{495, 15}, TCase{500, 10}}) {
    SCOPED_TRACE(c.mk2);
    probe.mk2 = c.mk2;
    RecoveryPoint(probe, 0.5);
    EXPECT_EQ(probe.Pcp2, 1000 + 2.0 * c.mk2);
    // With a step width of 0.5 the slope is 4 in each case, for example 30 / 7.5 at step 495.
    // Dividing by a fixed 20 steps there would give 3, so the divisor has to shrink with the span.
    EXPECT_DOUBLE_EQ(probe.Slope2, 2.0 * c.Steps / (c.Steps * 0.5));
  }
}

}  // namespace
}  // namespace necksim::testing
