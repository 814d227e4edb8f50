// SPDX-License-Identifier: GPL-3.0-or-later
// The repeat record's stop code, temperature, peak load and neck diameter.

#include <cmath>

#include "SimulationFixture.h"
#include "display/ChartSeries.h"
#include "display/Texts.h"
#include "platform/Arithmetic.h"

namespace necksim::testing {
namespace {

using TRepeatRecordTest = TSimulationTest;

// One row of the stop table. Cells lists the edits made to the default board, so an empty list
// runs the defaults. Name becomes the suffix of the generated test name, so it must be unique and
// use only letters, digits or underscores.
struct TStopCase {
  const char* Name;
  std::vector<std::pair<TCellAddress, std::string>> Cells;
  TStopCode Code;
  std::string_view Message;
};

class TStopCodeTest : public TSimulationTest, public ::testing::WithParamInterface<TStopCase> {};

TEST_P(TStopCodeTest, NamesTheStopTestThatEndedTheRepeat) {
  // The edits go in before PrepareStores, so the heterogeneity and curve presses already work on
  // the edited board, not just the run.
  for (const auto& [cell, text] : GetParam().Cells) Set(cell.Column, cell.Row, text);
  PrepareStores();
  ASSERT_EQ(Execute(), std::nullopt);
  const TRepeatRecord& repeat = LastRun().Repeats.back();
  // Must be an ASSERT: it leaves the test before the next line would dereference an empty
  // optional.
  ASSERT_TRUE(repeat.StopCode.has_value());
  EXPECT_EQ(*repeat.StopCode, GetParam().Code);
  EXPECT_EQ(repeat.StopMessage, std::string(GetParam().Message));
}

// Each edit makes one stop test fire ahead of the others. For example, the default run ends at
// cycle 1400 with an elongation of about 0.0902, so a target of 0.05 is passed earlier and
// ElongationTarget wins over CycleLimit. The code SmallStrain goes with the text StopThickStrain
// although the names differ.
INSTANTIATE_TEST_SUITE_P(
    Table, TStopCodeTest,
    ::testing::Values(
        TStopCase{"CycleLimit", {}, TStopCode::CycleLimit, Texts::StopCycleLimit},
        TStopCase{"NeckStrain",
                  {{Cells::epsmax, "30"}, {Cells::epsmin, "5"}},
                  TStopCode::NeckStrain,
                  Texts::StopNeckStrain},
        TStopCase{
            "SmallStrain", {{Cells::Amin, "1000"}}, TStopCode::SmallStrain, Texts::StopThickStrain},
        TStopCase{
            "NeckRate", {{Cells::NeckRateLimit, "1.01"}}, TStopCode::NeckRate, Texts::StopNeckRate},
        TStopCase{"ElongationTarget",
                  {{Cells::ElongationTarget, "0.05"}},
                  TStopCode::ElongationTarget,
                  Texts::StopElongation}),
    [](const auto& test) { return std::string(test.param.Name); });

// Pins the exact spelling of each name. Interrupted is listed here but has no row in the table
// above, because it takes a host that asks to stop, not a cell edit.
TEST(TStopCodeNameTest, Names) {
  EXPECT_EQ(StopCodeName(TStopCode::CycleLimit), "cycle_limit");
  EXPECT_EQ(StopCodeName(TStopCode::NeckStrain), "neck_strain");
  EXPECT_EQ(StopCodeName(TStopCode::SmallStrain), "small_strain");
  EXPECT_EQ(StopCodeName(TStopCode::NeckRate), "neck_rate");
  EXPECT_EQ(StopCodeName(TStopCode::ElongationTarget), "elongation_target");
  EXPECT_EQ(StopCodeName(TStopCode::Interrupted), "interrupted");
}

// Asks to stop at the end of cycle `Cycle` of repeat `Repeat`.
class TStopAt final : public TRepaintHost {
 public:
  TStopAt(std::int32_t repeat, std::int32_t cycle) : Repeat(repeat), Cycle(cycle) {}
  void Repaint(const TProgress& progress) override { Last = progress; }
  // Compares with the progress kept by the latest Repaint, so the request depends on the wanted
  // cycle being repainted before the host is asked. The test is for equality: if that cycle were
  // not repainted, a later one would not stop the run.
  bool StopRequested() override { return Last.RepeatIndex == Repeat && Last.Cycle == Cycle; }

 private:
  std::int32_t Repeat, Cycle;
  TProgress Last;
};

// Repeats count from 1 in the host but from 0 in the record, so TStopAt(2, 17) ends repeats[1].
// Repeat 1 runs to its limit of 40, repeat 2 ends at 17, and repeat 3 never starts, which is why
// three requested repeats leave two records.
TEST_F(TRepeatRecordTest, AStopRequestIsTheInterruptedCode) {
  Program->Mode = TMode::RateSeries;
  Set(Cells::RepeatCount.Column, Cells::RepeatCount.Row, "3");
  Set(Cells::CycleLimit.Column, Cells::CycleLimit.Row, "40");
  PrepareStores();
  TStopAt host(2, 17);
  ASSERT_EQ(necksim::Press(*Program, TCommand::Execute, host), std::nullopt);
  const auto& repeats = LastRun().Repeats;
  ASSERT_EQ(repeats.size(), 2u);
  EXPECT_EQ(repeats[0].StopCode, TStopCode::CycleLimit);
  EXPECT_EQ(repeats[1].StopCode, TStopCode::Interrupted);
  EXPECT_EQ(repeats[1].LastCycle, 17);
}

// PrepareStores still succeeds with the unreadable limit, so the error comes from the run itself,
// when the stop tests of cycle 0 convert the cell.
TEST_F(TRepeatRecordTest, AnErrorLeavesNoStopCode) {
  Set(Cells::CycleLimit.Column, Cells::CycleLimit.Row, "x");
  PrepareStores();
  ASSERT_NE(Execute(), std::nullopt);
  const TRepeatRecord& repeat = LastRun().Repeats.back();
  EXPECT_FALSE(repeat.StopCode.has_value());
  EXPECT_FALSE(repeat.StopMessage.has_value());
  // The cycle ran up to its stop tests: loads and the strain step are recorded.
  EXPECT_EQ(repeat.PeakLoadCycle, 0);
  EXPECT_TRUE(repeat.NeckDiameter.has_value());
}

TEST_F(TRepeatRecordTest, TemperatureOfEveryMode) {
  // Steps whose sum is not a double: the record rounds the extended-precision sum once.
  Set(Cells::BaseTemperature.Column, Cells::BaseTemperature.Row, "300.1");
  Set(Cells::TemperatureStep.Column, Cells::TemperatureStep.Row, "0.7");
  Set(Cells::RepeatCount.Column, Cells::RepeatCount.Row, "3");
  Set(Cells::CycleLimit.Column, Cells::CycleLimit.Row, "5");
  PrepareStores();
  for (TMode mode : AllModes) {
    SCOPED_TRACE(std::string(ModeName(mode)));
    Program->Mode = mode;
    ASSERT_EQ(Execute(), std::nullopt);
    for (const TRepeatRecord& repeat : LastRun().Repeats) {
      // RepeatIndex counts from 1, so repeat 1 has the base 300.1 and repeat 3 has 2 * 0.7 +
      // 300.1, about 301.5. Casting the index to Real first keeps both the product and the sum in
      // Real until the single cast to double.
      const double expected =
          mode == TMode::TemperatureSeries
              ? static_cast<double>(static_cast<Real>(repeat.RepeatIndex - 1) * 0.7 + 300.1)
              : 300.1;
      EXPECT_EQ(repeat.Temperature, expected) << repeat.RepeatIndex;
    }
  }
  // Looks at the run of the last mode in AllModes. That mode must be one that makes a single
  // repeat whatever RepeatCount says, so reordering AllModes can break this line.
  EXPECT_EQ(LastRun().Repeats.size(), 1u);
}

TEST_F(TRepeatRecordTest, PeakLoadIsTheLargestLoadPointAndItsFirstCycle) {
  Program->Mode = TMode::RateSeries;
  Set(Cells::RepeatCount.Column, Cells::RepeatCount.Row, "2");
  Set(Cells::CycleLimit.Column, Cells::CycleLimit.Row, "450");
  PrepareStores();
  ASSERT_EQ(Execute(), std::nullopt);
  for (const TRepeatRecord& repeat : LastRun().Repeats) {
    SCOPED_TRACE(repeat.RepeatIndex);
    // Below cycle 500 every cycle draws its largest load: the chart holds each cycle's MaxLoad.
    const TSeries& loads = Series(3, Chart3Series::LoadCurve(repeat.RepeatIndex));
    // One point per cycle, starting at cycle 0: a last cycle of 450 means 451 points. The loop
    // below relies on this to use the cycle number as the point index.
    ASSERT_EQ(loads.Size(), repeat.LastCycle + 1);
    // Starting below every finite load makes cycle 0 the first candidate. The strict comparison in
    // the loop then keeps the earliest cycle when two loads are equal.
    double peak = -INFINITY;
    std::int32_t first = -1;
    for (std::int32_t cycle = 0; cycle <= repeat.LastCycle; ++cycle)
      if (loads.At(cycle).Y > peak) peak = loads.At(cycle).Y, first = cycle;
    ASSERT_TRUE(repeat.PeakLoad && repeat.PeakLoadCycle);
    EXPECT_EQ(*repeat.PeakLoad, peak);
    EXPECT_EQ(*repeat.PeakLoadCycle, first);
    // The peak must lie strictly inside the run; otherwise a record that merely kept the first or
    // the last load could pass.
    EXPECT_GT(first, 0);
    EXPECT_LT(first, repeat.LastCycle);
  }
}

TEST_F(TRepeatRecordTest, NeckDiameterIsTheNextDiameterPointsValue) {
  // With the plot interval 16, a run ending at cycle 15 has made 16 strain steps; the diameter
  // point of cycle 16 in a longer run uses the strain after those same 16 steps.
  PrepareStores();
  Set(Cells::CycleLimit.Column, Cells::CycleLimit.Row, "15");
  ASSERT_EQ(Execute(), std::nullopt);
  ASSERT_EQ(LastRun().PlotInterval, 16);
  // Taken as a copy because the next Execute adds a press, after which LastRun returns a different
  // record.
  const std::optional<double> neck = LastRun().Repeats[0].NeckDiameter;
  Set(Cells::CycleLimit.Column, Cells::CycleLimit.Row, "16");
  ASSERT_EQ(Execute(), std::nullopt);
  const TSeries& thin = Series(4, Chart4Series::Thinnest(1));
  // The points are those of cycles 0 and 16, so Last() is the one to compare with the shorter
  // run's record.
  ASSERT_EQ(thin.Size(), 2);
  ASSERT_TRUE(neck.has_value());
  EXPECT_EQ(*neck, thin.Last().Y);
  EXPECT_LT(*neck, Program->Profile.MinDiameter);
}

TEST_F(TRepeatRecordTest, ARepeatCutShortBeforeItsFirstStrainStepHasNoDiameter) {
  Program->Mode = TMode::RateSeries;
  Set(Cells::RepeatCount.Column, Cells::RepeatCount.Row, "7");
  Set(Cells::CycleLimit.Column, Cells::CycleLimit.Row, "3");
  PrepareStores();
  // The seventh repeat has no diameter series: its first cycle fails after computing its loads.
  ASSERT_NE(Execute(), std::nullopt);
  // The failing repeat is recorded too, so the count is 7, not the 6 repeats that completed. Index
  // 5 below is the sixth repeat, the last one with a diameter series.
  ASSERT_EQ(LastRun().Repeats.size(), 7u);
  const TRepeatRecord& last = LastRun().Repeats.back();
  EXPECT_FALSE(last.StopCode.has_value());
  EXPECT_EQ(last.PeakLoadCycle, 0);
  EXPECT_FALSE(last.NeckDiameter.has_value());
  EXPECT_TRUE(LastRun().Repeats[5].NeckDiameter.has_value());
}

}  // namespace
}  // namespace necksim::testing
