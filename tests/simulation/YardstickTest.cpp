// SPDX-License-Identifier: GPL-3.0-or-later
// The benchmarks' yardstick (bench/yardstick) repeats the loading cycle's arithmetic on plain
// numbers. Its end state must be the product's to the last bit, or the ratio it measures
// compares different work.

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "SimulationFixture.h"
#include "display/Texts.h"
#include "platform/Arithmetic.h"
#include "simulation/Execute.h"
#include "simulation/LoadingCycle.h"
#include "simulation/RunSetUp.h"
#include "yardstick/BareCycle.h"
#include "yardstick/ProductInputs.h"

namespace necksim::testing {
namespace {

// Each entry of Cells is a (column, row) pair with the text to type there. Stop is the reason for
// ending that both the product and the yardstick must reach.
struct TYardstickCase {
  const char* Name;
  std::vector<std::pair<std::pair<int, int>, std::string>> Cells;
  bare::TBareStop Stop;
};

// The run state holds its stop only as message text, so it is translated to the yardstick's enum
// for comparison. A text that matches none of the five, such as an empty one, becomes None and
// fails any case that expects a real stop.
bare::TBareStop StopOf(const std::string& message) {
  if (message == Texts::StopCycleLimit) return bare::TBareStop::CycleLimit;
  if (message == Texts::StopNeckStrain) return bare::TBareStop::NeckStrain;
  if (message == Texts::StopThickStrain) return bare::TBareStop::ThickStrain;
  if (message == Texts::StopNeckRate) return bare::TBareStop::NeckRate;
  if (message == Texts::StopElongation) return bare::TBareStop::Elongation;
  return bare::TBareStop::None;
}

// Bit for bit, so that -0.0 against 0.0 or two NaN payloads would count as different.
bool SameBits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// Compares sections 1 to N only; entry 0 and the entries above N take no part. EXPECT rather than
// ASSERT lets one failure list every section that differs.
void ExpectSameSections(const char* name, const TSectionArray& product, const bare::TSections& bare,
                        int N) {
  for (int k = 1; k <= N; ++k)
    EXPECT_TRUE(SameBits(product[k], bare[k]))
        << name << "[" << k << "]: " << product[k] << " against " << bare[k];
}

class TYardstickTest : public TSimulationTest,
                       public ::testing::WithParamInterface<TYardstickCase> {};

// Runs one repeat twice from the same start, first with the product's RunCycle and then with the
// yardstick's RunRepeat, and compares everything they leave behind.
TEST_P(TYardstickTest, EndStateEqualsTheLoadingCycle) {
  for (const auto& [cell, text] : GetParam().Cells) Set(cell.first, cell.second, text);
  PrepareStores();

  TRunState run;
  TFaultScope faults;
  SetUpRun(run, *Program);
  StartRepeat(run, Program->Board, Program->Mode, Program->Curve, Program->Profile,
              Program->Chart2());
  // The inputs must be taken after StartRepeat, when the repeat's starting values are in place,
  // and before the loop below, because RunCycle advances the same run object.
  const bare::TBareInputs inputs = bare::InputsOf(run, *Program);
  bare::TBareState state = bare::StartState(inputs);

  TNoRepaint host;
  // Starts at 1 because the call that returns false has also run a cycle but does not enter the
  // loop body. Results of true, true, false are three cycles: 1 + 2.
  std::int64_t productCycles = 1;
  while (RunCycle(run, *Program, host)) ++productCycles;
  const std::int64_t bareCycles = bare::RunRepeat(inputs, state);

  // Each side is checked against the expected stop, not just against the other. Two runs that
  // agreed on the wrong stop would otherwise pass, and the case would no longer cover the stop it
  // is named for.
  EXPECT_EQ(StopOf(run.StopMessage), GetParam().Stop);
  EXPECT_EQ(state.Stop, GetParam().Stop);
  EXPECT_EQ(state.Faults, 0);
  // Equal cycle counts show that both sides did the same number of steps, which the measured ratio
  // depends on; matching end values alone would not prove it.
  EXPECT_EQ(bareCycles, productCycles);
  EXPECT_EQ(state.Cycle, run.Cycle);
  const int N = Program->Profile.SectionCount;
  ExpectSameSections("Load", run.Load, state.Load, N);
  ExpectSameSections("ElasticStrain", run.ElasticStrain.Now(), state.ElasticStrain, N);
  ExpectSameSections("PlasticStrain", run.PlasticStrain.Now(), state.PlasticStrain, N);
  ExpectSameSections("StrainRate", run.StrainRate.Now(), state.StrainRate, N);
  // The doubles go through SameBits because EXPECT_EQ would accept -0.0 for 0.0 and would reject
  // two identical NaNs. The section numbers below are integers, so plain equality is enough for
  // them.
  EXPECT_TRUE(SameBits(run.LoadSum, state.LoadSum));
  EXPECT_TRUE(SameBits(run.MaxLoad, state.MaxLoad));
  EXPECT_TRUE(SameBits(run.MinLoad, state.MinLoad));
  EXPECT_TRUE(SameBits(run.LoadDeficit, state.LoadDeficit));
  EXPECT_TRUE(SameBits(run.LoadSpread, state.LoadSpread));
  EXPECT_EQ(run.MaxLoadSection, state.MaxLoadSection);
  EXPECT_EQ(run.MinLoadSection, state.MinLoadSection);
  EXPECT_TRUE(SameBits(run.Elongation, state.Elongation))
      << run.Elongation << " against " << state.Elongation;
}

// The stop tests a default-sized curve reaches, the long-run board, another temperature and the
// largest specimen.
INSTANTIATE_TEST_SUITE_P(
    Boards, TYardstickTest,
    ::testing::Values(
        TYardstickCase{"Defaults", {}, bare::TBareStop::CycleLimit},
        TYardstickCase{"LongRun",
                       {{{3, 7}, "20000"}, {{1, 7}, "100"}, {{2, 7}, "1e9"}},
                       bare::TBareStop::CycleLimit},
        TYardstickCase{"ElongationTarget", {{{1, 7}, "0.05"}}, bare::TBareStop::Elongation},
        TYardstickCase{"NeckRate", {{{2, 7}, "1.02"}}, bare::TBareStop::NeckRate},
        TYardstickCase{"WarmerRun", {{{3, 3}, "330"}}, bare::TBareStop::CycleLimit},
        TYardstickCase{"LargestSpecimen",
                       {{{4, 1}, "199"}, {{3, 9}, "1999"}, {{3, 7}, "5000"}, {{1, 7}, "100"}},
                       bare::TBareStop::NeckRate}),
    [](const auto& test) { return std::string(test.param.Name); });

}  // namespace
}  // namespace necksim::testing
