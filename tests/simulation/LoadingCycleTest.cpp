// SPDX-License-Identifier: GPL-3.0-or-later
#include <cmath>

#include "SimulationFixture.h"
#include "display/Texts.h"
#include "platform/Arithmetic.h"
#include "platform/CommandError.h"
#include "simulation/LoadingCycle.h"
#include "simulation/SectionStep.h"

namespace necksim::testing {
namespace {

using TLoadingCycleTest = TSimulationTest;

// The strain step of one section, written out for a table entry pair (low, high).
double ExpectedStrain(double x, double low, double high, double rate, double plastic,
                      double timeStep) {
  // Worked for x = 12.25, low 22, high 23, rate 1.5, plastic 0.01 and step 1e-4: f = 0.25, A =
  // 22.25, R = 272.5625, G is about 148533.04, and the result is about 27.076. Each intermediate
  // goes through Store because the tests compare exactly; merging the steps into one expression
  // could change the last bits.
  const double f = Store(x - truncl(x));
  const double A = Store(low + f * (static_cast<Real>(high) - low));
  const double R = Store(static_cast<Real>(A) * x);
  const double G = Store((100000 + static_cast<Real>(x)) * rate / (1 + static_cast<Real>(plastic)));
  return Store(x + timeStep * (G - 1.0 * static_cast<Real>(R) * 1.0));
}

TEST(TStepSectionsTest, ReadsZeroOutsideTheTable) {
  TFaultScope faults;
  TRelaxationCurve curve;
  // Entry k holds 10 + k, so the expected neighbours can be read off: 12.25 lies between entries
  // 12 and 13, which hold 22 and 23.
  for (int k = 1; k <= MaxCurveLength; ++k) curve.RelaxationTable[k] = 10 + k;
  TSectionArray elastic{}, plastic{}, rate{};
  // Inside, at the top edge (entry 2001 reads 0), beyond the table, and negative.
  const double strains[] = {12.25, 2000.5, 2500.75, -3.5};
  // For 2000.5 the lower entry is 2010 and the upper one reads 0, so interpolation gives 1005. The
  // last two strains find 0 on both sides, which leaves no relaxation term.
  const double lows[] = {22, 2010, 0, 0};
  const double highs[] = {23, 0, 0, 0};
  for (int k = 1; k <= 4; ++k) {
    elastic[k] = strains[k - 1];
    plastic[k] = 0.01 * k;
    rate[k] = 1.5;
  }
  // The step updates elastic and plastic in place, so the expected values are computed from the
  // original inputs and not from the arrays.
  StepSections(elastic, plastic, rate, 4, 1e-4, 1.0, curve);
  for (int k = 1; k <= 4; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(elastic[k],
              ExpectedStrain(strains[k - 1], lows[k - 1], highs[k - 1], 1.5, 0.01 * k, 1e-4));
    // Plastic strain grows by rate times time step: section 1 goes from 0.01 to 0.01015.
    EXPECT_EQ(plastic[k], Store(static_cast<Real>(0.01 * k) + static_cast<Real>(1.5) * 1e-4));
  }
  EXPECT_EQ(elastic[5], 0);  // sections beyond the count are not touched
}

// Two sections that fault in different ways in one step: the error is the first fault in section
// order, as if every stored value had been checked.
struct TMixedFaultCase {
  const char* Name;
  double Rate1, Plastic1, Rate2, Plastic2;
  const char* Message;
};

class TMixedFaultTest : public ::testing::TestWithParam<TMixedFaultCase> {};

// The first two table cases hold the same two faults in swapped sections, so a step that preferred
// one kind of fault over the other would fail one of them.
TEST_P(TMixedFaultTest, ReportsTheFirstFaultInSectionOrder) {
  TFaultScope faults;
  TRelaxationCurve curve;
  TSectionArray elastic{}, plastic{}, rate{};
  elastic[1] = elastic[2] = 1000;
  // With an elastic strain of 1000, a rate of 1e306 makes the numerator of G about 1e311, beyond
  // the 1.8e308 a double can hold. A plastic strain of -1 makes the divisor 1 + plastic exactly 0.
  rate[1] = GetParam().Rate1, plastic[1] = GetParam().Plastic1;
  rate[2] = GetParam().Rate2, plastic[2] = GetParam().Plastic2;
  try {
    StepSections(elastic, plastic, rate, 2, 1.0, 1.0, curve);
    FAIL() << "no fault reported";
  } catch (const TCommandError& error) {
    // The exception carries the bare text, without the full stop that ends the messages Execute
    // returns.
    EXPECT_STREQ(error.what(), GetParam().Message);
  }
}

// A rate of 1e306 overflows G; a plastic strain of -1 divides G by zero.
INSTANTIATE_TEST_SUITE_P(
    Table, TMixedFaultTest,
    ::testing::Values(TMixedFaultCase{"OverflowFirst", 1e306, 0, 1, -1, "Floating point overflow"},
                      TMixedFaultCase{"DivisionFirst", 1, -1, 1e306, 0,
                                      "Floating point division by zero"},
                      TMixedFaultCase{"OverflowAlone", 1e306, 0, 1, 0, "Floating point overflow"}),
    [](const auto& param) { return std::string(param.param.Name); });

TEST(TUpdateStrainRatesTest, EqualLoadsRelaxTowardsTheLoadingRate) {
  TFaultScope faults;
  TRunState run;
  run.LoadingRate = 1.1;
  run.LoadDeficit = 0;
  run.StrainRate[1] = 2.0;
  run.StrainRate[2] = 0.5;
  UpdateStrainRates(run, 2);
  // Each step keeps 95% of the old rate and takes 5% from the loading rate: 2.0 becomes 1.955 and
  // 0.5 becomes 0.53. The long double literals keep the rounding the same as in the tested code.
  EXPECT_EQ(run.StrainRate[1], Store(0.95L * 2.0 + 0.05L * 1.1));
  EXPECT_EQ(run.StrainRate[2], Store(0.95L * 0.5 + 0.05L * 1.1));
}

TEST(TUpdateStrainRatesTest, LoadDifferencesFavourTheLessLoadedSections) {
  TFaultScope faults;
  TRunState run;
  run.LoadingRate = 1.0;
  run.Load[1] = 10, run.Load[2] = 8, run.Load[3] = 9;
  run.MaxLoad = 10, run.MinLoad = 8;
  // The deficit is the section count times the largest load, less the sum of the loads: 30 - 27 =
  // 3. It has to agree with the loads set above, since UpdateStrainRates takes it as given.
  run.LoadDeficit = 3 * 10 - 27;
  for (int k = 1; k <= 3; ++k) run.StrainRate[k] = 1.0;
  UpdateStrainRates(run, 3);
  EXPECT_LT(run.StrainRate[1], run.StrainRate[3]);
  EXPECT_LT(run.StrainRate[3], run.StrainRate[2]);
  const Real share = 3 * 0.05L * 1.0;
  // Section 2 carries the smallest load, so the second term is 0 and the rate becomes 0.95 + 0.15
  // * 0.7 = 1.055.
  EXPECT_EQ(run.StrainRate[2],
            Store(0.95L * 1.0 + share * ((10 - 8.0L) * 1.05L / 3 + (8 - 8.0L) * 0.05L / 3)));
}

TEST_F(TLoadingCycleTest, CycleLimitZeroRunsOneCycle) {
  PrepareStores();
  Set(3, 7, "0");
  ASSERT_EQ(Execute(), std::nullopt);
  const TRepeatRecord& repeat = LastRun().Repeats.at(0);
  EXPECT_EQ(repeat.LastCycle, 0);
  // The limit is tested after the cycle's work, so even a limit of 0 lets cycle 0 run and draw in
  // full.
  EXPECT_EQ(repeat.StopMessage, std::string(Texts::StopCycleLimit));
  EXPECT_EQ(Series(3, 1).Size(), 1);  // the load point of cycle 0
  EXPECT_EQ(Series(4, 2).Size(), 1);  // and its diameter points
  EXPECT_EQ(Series(4, 3).Size(), 1);
  // All loads are equal in cycle 0: both sections of the marks stand at strain 0.
  ASSERT_EQ(Series(1, 5).Size(), 1000);
  EXPECT_EQ(Series(1, 5).At(0).Y, -1);
  EXPECT_EQ(Series(1, 5).Last().Y, -1);
  const auto& ops = Program->Image2.Operations();
  // This guards the index below: size() is unsigned, and size() - 2 would wrap round on a shorter
  // list.
  ASSERT_GE(ops.size(), 3u);
  EXPECT_EQ(ops[ops.size() - 2].Text,
            std::string(Texts::ProgressPrefix) + "0" + std::string(Texts::ProgressSuffix));
  EXPECT_EQ(ops.back().Text, std::string(Texts::StopCycleLimit));
  EXPECT_EQ(ops.back().X, 0);
  EXPECT_EQ(ops.back().Y, 30);
}

TEST_F(TLoadingCycleTest, ElongationIsLoadingRateTimesTimeStepPerCycle) {
  PrepareStores();
  ASSERT_EQ(Execute(), std::nullopt);
  const TRepeatRecord& repeat = LastRun().Repeats.at(0);
  EXPECT_NEAR(repeat.TimeStep, 0.00644 / 110, 1e-18);
  // Each cycle adds 1.1 * 5.8545e-5 = 6.44e-5, and cycles 0 to 1400 make 1401 of them, about
  // 0.0902 in all.
  EXPECT_NEAR(repeat.Elongation, 1401 * 1.1 * repeat.TimeStep, 1e-12);
}

TEST_F(TLoadingCycleTest, AStopTestCellThatDoesNotConvertEndsTheFirstCycle) {
  PrepareStores();
  Set(2, 7, "x");
  EXPECT_EQ(Execute(), "'x' is not a valid floating point value.");
  const TRepeatRecord& repeat = LastRun().Repeats.at(0);
  EXPECT_EQ(repeat.LastCycle, 0);
  EXPECT_EQ(repeat.StopMessage, std::nullopt);
  // The load point is drawn before the stop tests read their cells, so it is there although the
  // cycle ends in an error.
  EXPECT_EQ(Series(3, 1).Size(), 1);
  EXPECT_EQ(Program->Image2.Operations().back().Y, 15);  // progress, no stop text
}

TEST_F(TLoadingCycleTest, ElongationTargetEndsTheRun) {
  PrepareStores();
  Set(1, 7, "0.01");
  ASSERT_EQ(Execute(), std::nullopt);
  const TRepeatRecord& repeat = LastRun().Repeats.at(0);
  EXPECT_EQ(repeat.StopMessage, std::string(Texts::StopElongation));
  EXPECT_GE(repeat.Elongation, 0.01);
  // Taking one cycle's growth off must fall below the target, which proves that the run stopped in
  // the first cycle to reach it. At 6.44e-5 per cycle that is the 156th.
  EXPECT_LT(repeat.Elongation - 1.1 * repeat.TimeStep, 0.01);
}

TEST_F(TLoadingCycleTest, NeckStrainNearTheEndOfTheCurveEndsTheRun) {
  Set(1, 3, "29");  // steady strain at index 997 of the 1000-entry curve
  PrepareStores();
  ASSERT_EQ(Execute(), std::nullopt);
  EXPECT_EQ(LastRun().SteadyStrainIndex, 997);
  // The steady strain lies only three entries below the end of the curve, so this stop comes
  // before the elongation and cycle limits.
  EXPECT_EQ(LastRun().Repeats.at(0).StopMessage, std::string(Texts::StopNeckStrain));
  EXPECT_EQ(LastRun().Repeats.at(0).LastCycle, 114);
}

TEST_F(TLoadingCycleTest, OneSectionShowsSectionOneAsBothExtremes) {
  // The commands are pressed one by one instead of through PrepareStores, because a failing
  // Heterogeneity has to come before Curve to leave a single section.
  ASSERT_EQ(Press(TCommand::Heterogeneity), std::nullopt);
  Set(4, 1, "1");  // fails after storing N = 1 with both indices 1
  EXPECT_EQ(Press(TCommand::Heterogeneity), "Invalid floating point operation.");
  ASSERT_EQ(Press(TCommand::Curve), std::nullopt);
  Set(3, 7, "300");
  ASSERT_EQ(Execute(), std::nullopt);
  // ForEachPoint checks nothing on an empty series, so there must be points first.
  ASSERT_GT(Series(2, 1).Size(), 0);
  Series(2, 1).ForEachPoint([](TPoint p) { EXPECT_EQ(p.Y, 1); });
  Series(2, 2).ForEachPoint([](TPoint p) { EXPECT_EQ(p.Y, 1); });
  // LoadSpread is 0: the load-spread points sit at -3 N / 20.
  Series(2, 3).ForEachPoint([](TPoint p) { EXPECT_EQ(p.Y, -0.15); });
}

}  // namespace
}  // namespace necksim::testing
