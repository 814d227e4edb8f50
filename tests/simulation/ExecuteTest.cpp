// SPDX-License-Identifier: GPL-3.0-or-later
#include <cmath>

#include "SimulationFixture.h"
#include "display/Texts.h"

namespace necksim::testing {
namespace {

using TExecuteTest = TSimulationTest;

// TimeStep = m / 100000 / (LoadingRate * 100) for the table index m that sets it.
double TimeStepFromIndex(int m, double loadingRate) {
  // For m = 644 and a rate of 1.1 this is 0.00644 / 110, about 5.85e-5. The divisor is 100000.0
  // because an integer division would turn each table index used here into 0.
  return m / 100000.0 / (loadingRate * 100);
}

// Mode is left as the fixture has it, so the count "3" in cell (1, 5) has no effect.
TEST_F(TExecuteTest, NoItemSelectedRunsOnceWhateverTheRepeatCount) {
  Set(1, 5, "3");
  PrepareStores();
  ASSERT_EQ(Execute(), std::nullopt);
  EXPECT_EQ(LastRun().Repeats.size(), 1u);
  EXPECT_TRUE(LastRun().Probes.empty());
  // A second repeat would draw its load curve here, so the empty series confirms from the chart
  // that none ran.
  EXPECT_EQ(Series(3, 2).Size(), 0);
}

TEST_F(TExecuteTest, RateSeriesScalesTheRateAndDrawsIntoItsOwnSeries) {
  Program->Mode = TMode::RateSeries;
  Set(1, 5, "3");
  PrepareStores();
  ASSERT_EQ(Execute(), std::nullopt);
  const auto& repeats = LastRun().Repeats;
  ASSERT_EQ(repeats.size(), 3u);
  // The index falls with the rate, but more slowly, so the time step grows: 0.00644 / 110 =
  // 5.85e-5, then 0.00516 / 22 = 2.35e-4, then 0.004 / 4.4 = 9.09e-4.
  const int indices[] = {644, 516, 400};
  for (int r = 0; r < 3; ++r) {
    SCOPED_TRACE(r + 1);
    // The expected rates are 1.1, 0.22 and 0.044: each repeat multiplies the one before it by 0.2.
    EXPECT_NEAR(repeats[r].LoadingRate, 1.1 * std::pow(0.2, r), 1e-15);
    EXPECT_NEAR(repeats[r].TimeStep, TimeStepFromIndex(indices[r], repeats[r].LoadingRate), 1e-18);
    EXPECT_GT(Series(3, r + 1).Size(), 0);
    // Chart 4 holds a pair of series for each repeat: 2 and 3, then 4 and 5, then 6 and 7. A
    // fourth repeat would begin at 8, which is checked to be empty after the loop.
    EXPECT_GT(Series(4, 2 * (r + 1)).Size(), 0);
    EXPECT_GT(Series(4, 2 * (r + 1) + 1).Size(), 0);
  }
  EXPECT_EQ(Series(3, 4).Size(), 0);
  EXPECT_EQ(Series(4, 8).Size(), 0);
  // The stop text is written once per repeat, at (0, 30).
  int stopTexts = 0;
  // The comparison adds 1 for each operation at height 30, so text drawn twice for one repeat
  // would also fail the count.
  for (const TDrawOp& op : Program->Image2.Operations()) stopTexts += op.Y == 30;
  EXPECT_EQ(stopTexts, 3);
}

TEST_F(TExecuteTest, TemperatureSeriesRaisesTheTemperatureThroughTheFactor) {
  Program->Mode = TMode::TemperatureSeries;
  Set(1, 5, "3");
  PrepareStores();
  ASSERT_EQ(Execute(), std::nullopt);
  const auto& repeats = LastRun().Repeats;
  ASSERT_EQ(repeats.size(), 3u);
  const double factors[] = {1, 2.0737, 3.8079};
  const int indices[] = {644, 526, 446};
  for (int r = 0; r < 3; ++r) {
    SCOPED_TRACE(r + 1);
    // The expected factors are written to four decimals, so the tolerance is half a unit of the
    // last one.
    EXPECT_NEAR(repeats[r].TemperatureFactor, factors[r], 5e-5);
    // The rate must be exactly the set-up one: in this mode the time step changes only through the
    // index, which falls as the factor rises.
    EXPECT_EQ(repeats[r].LoadingRate, 1.1);
    EXPECT_NEAR(repeats[r].TimeStep, TimeStepFromIndex(indices[r], 1.1), 1e-18);
  }
  // The set-up values keep the set-up temperature.
  EXPECT_EQ(LastRun().SteadyStrainIndex, 644);
}

struct TRepeatCountCase {
  TMode Mode;
  const char* RepeatCount;
};

class TSeriesOfOneTest : public TSimulationTest,
                         public ::testing::WithParamInterface<TRepeatCountCase> {};

// A series with a count of 0 still runs once, and Measure runs once even with a count of 5. The
// values are compared exactly because the first repeat must use the set-up rate and factor
// unscaled.
TEST_P(TSeriesOfOneTest, RunsOneRepeatAtTheSetUpValues) {
  Program->Mode = GetParam().Mode;
  Set(1, 5, GetParam().RepeatCount);
  PrepareStores();
  ASSERT_EQ(Execute(), std::nullopt);
  ASSERT_EQ(LastRun().Repeats.size(), 1u);
  EXPECT_EQ(LastRun().Repeats[0].LoadingRate, 1.1);
  EXPECT_EQ(LastRun().Repeats[0].TemperatureFactor, 1);
}

INSTANTIATE_TEST_SUITE_P(Table, TSeriesOfOneTest,
                         ::testing::Values(TRepeatCountCase{TMode::RateSeries, "0"},
                                           TRepeatCountCase{TMode::RateSeries, "1"},
                                           TRepeatCountCase{TMode::TemperatureSeries, "0"},
                                           TRepeatCountCase{TMode::TemperatureSeries, "1"},
                                           TRepeatCountCase{TMode::Measure, "5"}));

// Repeat r draws its diameters into series 2r and 2r + 1 of chart 4. Repeat 6 uses 12 and 13, the
// last pair available, so repeat 7 asks for 14, the number in the message.
TEST_F(TExecuteTest, SeventhRepeatAsksForAChartSeriesThatDoesNotExist) {
  Program->Mode = TMode::RateSeries;
  Set(1, 5, "7");
  // A multiplier of 0.9 keeps the seven rates close together, from 1.1 down to about 0.58, and the
  // limit of 50 cycles below keeps each repeat short.
  Set(2, 3, "0.9");
  Set(3, 7, "50");
  PrepareStores();
  EXPECT_EQ(Execute(), "List index out of bounds (14)");
  const auto& repeats = LastRun().Repeats;
  ASSERT_EQ(repeats.size(), 7u);
  for (int r = 0; r < 6; ++r) EXPECT_TRUE(repeats[r].StopMessage.has_value()) << r;
  // The error cuts this repeat off before a stop test can end it, so it is recorded without a
  // message. Code that reads the records must expect that.
  EXPECT_EQ(repeats[6].StopMessage, std::nullopt);
  EXPECT_EQ(repeats[6].RepeatIndex, 7);
  EXPECT_EQ(repeats[6].LastCycle, 0);
  for (int j = 1; j <= 6; ++j) EXPECT_GT(Series(3, j).Size(), 0) << j;
  EXPECT_GT(Series(4, 13).Size(), 0);
}

struct TFailureCase {
  const char* Name;
  int Column, Row;
  const char* Text;
  const char* Message;
};

class TExecuteFailureTest : public TSimulationTest,
                            public ::testing::WithParamInterface<TFailureCase> {};

TEST_P(TExecuteFailureTest, EndsWithTheFaultOfItsStep) {
  PrepareStores();
  // The cell changes after PrepareStores, so the stores are built from good values and the bad one
  // is first met by Execute.
  Set(GetParam().Column, GetParam().Row, GetParam().Text);
  EXPECT_EQ(Execute(), GetParam().Message);
  // The set-up finished, so the run and the cut-short repeat are recorded.
  ASSERT_TRUE(Program->Presses.back().Run.has_value());
  EXPECT_EQ(LastRun().Repeats.at(0).StopMessage, std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Table, TExecuteFailureTest,
                         ::testing::Values(TFailureCase{"RateMultiplierZero", 2, 3, "0",
                                                        "Floating point division by zero."},
                                           TFailureCase{"RateMultiplierNegative", 2, 3, "-0.2",
                                                        "Invalid floating point operation."},
                                           TFailureCase{"LoadingRateZero", 1, 3, "0",
                                                        "Floating point division by zero."}),
                         [](const auto& param) { return std::string(param.param.Name); });

TEST_F(TExecuteTest, ARepeatWithoutATimeStepEndsAtItsFirstCycle) {
  Program->Mode = TMode::RateSeries;
  Set(1, 5, "2");
  Set(2, 3, "100");  // the second repeat's rate exceeds every relaxation in the table
  PrepareStores();
  ASSERT_EQ(Execute(), std::nullopt);
  const auto& repeats = LastRun().Repeats;
  ASSERT_EQ(repeats.size(), 2u);
  // At the rate 1.1 * 100 = 110 the time step comes out as 0. That is not an error: the repeat
  // still runs cycle 0 and ends there with an ordinary stop message.
  EXPECT_EQ(repeats[1].TimeStep, 0);
  EXPECT_EQ(repeats[1].LastCycle, 0);
  EXPECT_EQ(repeats[1].StopMessage, std::string(Texts::StopThickStrain));
}

TEST_F(TExecuteTest, TemperatureSeriesReachingZeroKelvinDividesByZero) {
  Program->Mode = TMode::TemperatureSeries;
  Set(1, 5, "3");
  Set(4, 3, "-300");
  Set(3, 7, "10");
  PrepareStores();
  EXPECT_EQ(Execute(), "Floating point division by zero.");
  // The first repeat ends normally within its 10 cycles. The second divides by zero but is still
  // recorded, and the third never starts.
  EXPECT_EQ(LastRun().Repeats.size(), 2u);
  EXPECT_TRUE(LastRun().Repeats[0].StopMessage.has_value());
}

// Asks to stop once the run has passed a number of cycles, as Esc or a close request do in the
// window.
class TStopAfter final : public TRepaintHost {
 public:
  explicit TStopAfter(int cycles) : Budget(cycles) {}
  void Repaint(const TProgress&) override { ++Cycles; }
  // The answer stays true once the budget is reached, so a repeat that starts afterwards is
  // stopped as well. The count relies on one Repaint per cycle, made before this question is
  // asked.
  bool StopRequested() override { return Cycles >= Budget; }
  int Cycles = 0;

 private:
  int Budget;
};

class TStopRequestTest : public TSimulationTest, public ::testing::WithParamInterface<TMode> {};

TEST_P(TStopRequestTest, EndsTheWholeCommandAtTheEndOfTheCycleWithAStopMessage) {
  Program->Mode = GetParam();
  Set(1, 5, "3");
  PrepareStores();
  TStopAfter host(120);
  // The namespace's own Press is called because the host has to be passed in. A requested stop is
  // a normal end, so no error comes back.
  EXPECT_EQ(necksim::Press(*Program, TCommand::Execute, host), std::nullopt);
  EXPECT_EQ(Program->Presses.back().Error, std::nullopt);
  EXPECT_EQ(Program->Presses.back().ErrorCell, std::nullopt);
  // One repeat, ended by the cycle in which the request was seen; no further repeat starts.
  EXPECT_EQ(host.Cycles, 120);
  const auto& repeats = LastRun().Repeats;
  ASSERT_EQ(repeats.size(), 1u);
  // Cycles count from 0, so the 120th repaint belongs to cycle 119.
  EXPECT_EQ(repeats[0].LastCycle, 119);
  EXPECT_EQ(repeats[0].StopMessage, std::string(Texts::StopInterrupted));
  // Drawn at the stop messages' place, the last thing on the notice board.
  const TDrawOp& last = Program->Image2.Operations().back();
  EXPECT_EQ(last.Kind, TDrawKind::Text);
  EXPECT_EQ(last.X, 0);
  EXPECT_EQ(last.Y, 30);
  EXPECT_EQ(last.Text, std::string(Texts::StopInterrupted));
}

INSTANTIATE_TEST_SUITE_P(Modes, TStopRequestTest,
                         ::testing::Values(TMode::None, TMode::RateSeries, TMode::TemperatureSeries,
                                           TMode::Measure),
                         [](const auto& param) { return std::string(ModeName(param.param)); });

TEST_F(TExecuteTest, AStopRequestInTheLastCycleOfARepeatLeavesItsOwnStop) {
  // The stop tests come first: a repeat they end keeps its message, and the next repeat sees the
  // request at the end of its first cycle.
  Program->Mode = TMode::RateSeries;
  Set(1, 5, "2");
  Set(3, 7, "50");  // cycle limit
  PrepareStores();
  // A limit of 50 lets cycles 0 to 50 run, which is 51 repaints. The request therefore becomes
  // true in the very cycle that meets the limit, and the limit's message has to win.
  TStopAfter host(51);
  EXPECT_EQ(necksim::Press(*Program, TCommand::Execute, host), std::nullopt);
  const auto& repeats = LastRun().Repeats;
  ASSERT_EQ(repeats.size(), 2u);
  EXPECT_EQ(repeats[0].StopMessage, std::string(Texts::StopCycleLimit));
  EXPECT_EQ(repeats[1].StopMessage, std::string(Texts::StopInterrupted));
  EXPECT_EQ(repeats[1].LastCycle, 0);
}

}  // namespace
}  // namespace necksim::testing
