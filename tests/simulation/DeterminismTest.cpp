// SPDX-License-Identifier: GPL-3.0-or-later
// End states of scripted runs on the default board, to the last bit. The loading cycle amplifies
// a difference in the last bit of any constant or rounding, so these values guard the numeric
// rules of the whole cycle.

#include <string_view>

#include "SimulationFixture.h"
#include "display/Texts.h"

namespace necksim::testing {
namespace {

// Runs the program in its default, Measure and RateSeries modes, plus once with a high cycle
// limit. A test sets the mode and cells, then calls PrepareStores and Execute, and compares the
// run record and the last points of the chart series. Doubles are compared with EXPECT_EQ, without
// tolerance, so the long literals have to keep their digits.
struct TSeriesEnd {
  int Chart, Index;
  std::int64_t Count;
  double X, Y;
};

// Chart counts from 1, as in the chart names, while the Charts array counts from 0. ASSERT_EQ
// leaves this function on a wrong count, before Last() is read; the later series are then skipped,
// but the calling test goes on.
void ExpectEnds(const TProgram& program, std::initializer_list<TSeriesEnd> ends) {
  for (const TSeriesEnd& end : ends) {
    SCOPED_TRACE("Chart" + std::to_string(end.Chart) + " series " + std::to_string(end.Index));
    const TSeries& series = program.Charts[end.Chart - 1].Series(end.Index);
    ASSERT_EQ(series.Size(), end.Count);
    EXPECT_EQ(series.Last().X, end.X);
    EXPECT_EQ(series.Last().Y, end.Y);
  }
}

using TDeterminismTest = TSimulationTest;

TEST_F(TDeterminismTest, DefaultSingleRun) {
  PrepareStores();
  ASSERT_EQ(Execute(), std::nullopt);
  // Several counts follow from the 1400 cycles. Chart 2 series 5 gains two points a cycle from 0
  // to 1400, 2 * 1401 = 2802. Series 3 holds cycles 1001 to 1400, after the contour's rebuild at
  // 1000, at steps of 1/4, so its X ends at 400 / 4 = 100.
  ExpectEnds(*Program, {{3, 1, 556, 0.07964480000000189, 1169.2357535978877},
                        {4, 2, 88, 0.08964480000000188, 4.906228364964777},
                        {4, 3, 88, 0.08964480000000188, 4.7572051399477955},
                        {2, 1, 150, 150, 18},
                        {2, 2, 150, 150, 3},
                        {2, 3, 400, 100, -5.371157752529855},
                        {2, 4, 91, 58.57232253965505, 0},
                        {2, 5, 2802, 58.57232253965505, 0},
                        {1, 5, 1000, 1000, 1.0914742816983107}});
  const TRunRecord& run = LastRun();
  EXPECT_EQ(run.SteadyStrainIndex, 644);
  EXPECT_EQ(run.ReferenceLoad, 1314.404);
  EXPECT_EQ(run.PlotInterval, 16);
  ASSERT_EQ(run.Repeats.size(), 1u);
  EXPECT_EQ(run.Repeats[0].LastCycle, 1400);
  // The loading rate 1.1 times the time step is 6.44e-5 a cycle; 1401 cycles, counting cycle 0,
  // give 0.0902244. The trailing digits are accumulated rounding.
  EXPECT_EQ(run.Repeats[0].Elongation, 0.09022440000000194);
  EXPECT_EQ(run.Repeats[0].TimeStep, 5.854545454545454e-05);
  EXPECT_EQ(run.Repeats[0].StopMessage, std::string(Texts::StopCycleLimit));
  EXPECT_TRUE(run.Probes.empty());
}

TEST_F(TDeterminismTest, MeaModeProbes) {
  Program->Mode = TMode::Measure;
  PrepareStores();
  ASSERT_EQ(Execute(), std::nullopt);
  struct TExpected {
    std::int32_t Cycle, mk2;
    double Pcp1, Pcp2, E, A, MLocal, MHomogeneous, MAverage;
  };
  const TExpected expected[] = {
      {465, 362, 1097.0965239303284, 1092.8203738089203, 10860.360896060265, 88.18923268338533,
       0.12101336234410735, 0.0736610150385481, 0.13882320069205273},
      {931, 366, 1072.809053119305, 1083.8664312600617, 9547.582115829176, 71.49272140787684,
       0.12468446877616529, 0.13119609624796225, 0.13714588106421752},
      {1397, 367, 1040.3767983037849, 1039.3965725988776, 10419.983259868884, 85.27616947582588,
       0.12439153410662973, 0.1323376868845316, 0.13812699266055703},
  };
  const TRunRecord& run = LastRun();
  // Stops the test before the loop indexes a probe that isn't there.
  ASSERT_EQ(run.Probes.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE("probe " + std::to_string(i + 1));
    const TProbeRecord& p = run.Probes[i];
    EXPECT_EQ(p.Cycle, expected[i].Cycle);
    EXPECT_EQ(p.mk2, expected[i].mk2);
    EXPECT_EQ(p.Pcp1, expected[i].Pcp1);
    EXPECT_EQ(p.Pcp2, expected[i].Pcp2);
    EXPECT_EQ(p.MeasuredE, expected[i].E);
    EXPECT_EQ(p.MeasuredA, expected[i].A);
    EXPECT_EQ(p.MLocal, expected[i].MLocal);
    EXPECT_EQ(p.MHomogeneous, expected[i].MHomogeneous);
    EXPECT_EQ(p.MAverage, expected[i].MAverage);
  }
  // The run itself is the single run: the probe changes nothing of it.
  EXPECT_EQ(run.Repeats[0].LastCycle, 1400);
  // The same literal as in DefaultSingleRun; the two have to change together.
  EXPECT_EQ(run.Repeats[0].Elongation, 0.09022440000000194);

  // These match the first probe, not the last: its MHomogeneous 0.0737 gives 0.07, where the third
  // probe would give 0.13.
  const std::string labels[] = {
      std::string(Texts::Label1Prefix) + "0.12", std::string(Texts::Label2Prefix) + "0.07",
      std::string(Texts::Label3Prefix) + "0.14", std::string(Texts::Label4Prefix) + "10860",
      std::string(Texts::Label5Prefix) + "88.2"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Program->Labels[i], labels[i]);

  // The last probe's texts in drawing order, then the progress and the stop text.
  const auto& ops = Program->Image2.Operations();
  // Also keeps the unsigned ops.size() - 10 below from wrapping around.
  ASSERT_GE(ops.size(), 10u);
  const std::string texts[] = {"mk2=367",
                               "E=10420.0",
                               "A=85.3",
                               std::string(Texts::ProbeMLocal) + "0.124",
                               std::string(Texts::ProbeMHomogeneous) + "0.132",
                               std::string(Texts::ProbeMAverage) + "0.138",
                               "Pcp1=1040.4",
                               "Pcp2=1039.4"};
  // Starts ten operations from the end and reads eight, which leaves out the two texts drawn after
  // the probe's.
  for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(ops[ops.size() - 10 + i].Text, texts[i]) << i;

  ExpectEnds(*Program, {{3, 2, 500, 0.07996680000000192, 1153.959077101297},
                        {3, 3, 1000, 0.07996680000000192, 913.5803019396708}});
}

TEST_F(TDeterminismTest, RateSeriesOfThreeRepeats) {
  Program->Mode = TMode::RateSeries;
  Set(1, 5, "3");
  PrepareStores();
  ASSERT_EQ(Execute(), std::nullopt);
  struct TExpected {
    double LoadingRate, TimeStep;
    std::int32_t LastCycle;
    double Elongation;
  };
  // The rate falls by the multiplier 0.2 from one repeat to the next. The odd last digits, as in
  // 0.22000000000000003, come from multiplying doubles and are part of the expected value.
  const TExpected expected[] = {
      {1.1, 5.854545454545454e-05, 1400, 0.09022440000000194},
      {0.22000000000000003, 0.0002345454545454545, 1400, 0.07229159999999885},
      {0.04400000000000001, 0.0009090909090909089, 1400, 0.05603999999999839},
  };
  const TRunRecord& run = LastRun();
  ASSERT_EQ(run.Repeats.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE("repeat " + std::to_string(i + 1));
    EXPECT_EQ(run.Repeats[i].RepeatIndex, static_cast<int>(i) + 1);
    EXPECT_EQ(run.Repeats[i].LoadingRate, expected[i].LoadingRate);
    EXPECT_EQ(run.Repeats[i].TimeStep, expected[i].TimeStep);
    EXPECT_EQ(run.Repeats[i].LastCycle, expected[i].LastCycle);
    EXPECT_EQ(run.Repeats[i].Elongation, expected[i].Elongation);
  }
  // For chart 4 the series' own sizes are passed as the counts, so just the last points are pinned
  // there.
  ExpectEnds(*Program, {{3, 2, 556, 0.061827199999998854, 954.3433613600382},
                        {3, 3, 556, 0.0456799999999984, 749.2576544865091},
                        {4, 6, Series(4, 6).Size(), 0.055679999999998404, 4.963987869774091},
                        {4, 7, Series(4, 7).Size(), 0.055679999999998404, 4.856590172200049}});
}

TEST_F(TDeterminismTest, LongRunEndsByTheNeckRate) {
  // Lifts the cycle limit far above the 7779 cycles the run takes, so that another stop test ends
  // it.
  Set(3, 7, "100000");
  Set(1, 7, "100");
  PrepareStores();
  ASSERT_EQ(Execute(), std::nullopt);
  const TRepeatRecord& repeat = LastRun().Repeats.at(0);
  EXPECT_EQ(repeat.StopMessage, std::string(Texts::StopNeckRate));
  EXPECT_EQ(repeat.LastCycle, 7779);
  EXPECT_EQ(repeat.Elongation, 0.5010320000000672);
}

}  // namespace
}  // namespace necksim::testing
