// SPDX-License-Identifier: GPL-3.0-or-later
// The neck-rate stop's reach: the bound the rate rule puts on every section's rate, the warning
// for a board beyond it, and runs on both sides of it.

#include <optional>
#include <string>

#include "SimulationFixture.h"
#include "simulation/NeckRateReach.h"

namespace necksim::testing {
namespace {

TEST(TNeckRateReachTest, WarnsExactlyForLimitsAtOrAboveTheRulesCeiling) {
  struct TCase {
    std::int32_t SectionCount;
    const char* NeckRateLimit;
    const char* LoadingRate;
    std::optional<double> Ceiling;  // none: no warning
  };
  const TCase cases[] = {
      {2, "15", "1.1", 2.1},
      {2, "2.1", "1.1", 2.1},
      {2, "2.0999", "1.1", std::nullopt},
      {40, "15", "1.1", std::nullopt},
      {40, "42", "1.1", 42},
      {40, "41.99", "1.1", std::nullopt},
      {200, "1000", "0.01", 210},
      {1, "1", "1.1", std::nullopt},
      {1, "1.01", "1.1", 1},
      {0, "15", "1.1", std::nullopt},
      {2, "15", "0", std::nullopt},
      {2, "15", "-1.1", std::nullopt},
      {2, "fifteen", "1.1", std::nullopt},
      {2, "15", "", std::nullopt},
  };
  for (const TCase& c : cases) {
    TBoard board;
    board.SetCell(Cells::NeckRateLimit.Column, Cells::NeckRateLimit.Row, c.NeckRateLimit);
    board.SetCell(Cells::LoadingRate.Column, Cells::LoadingRate.Row, c.LoadingRate);
    TSpecimenProfile profile;
    profile.SectionCount = c.SectionCount;
    const std::optional<TNeckRateWarning> warning = UnreachableNeckRate(board, profile);
    SCOPED_TRACE(std::to_string(c.SectionCount) + " sections, limit " + c.NeckRateLimit +
                 ", rate " + c.LoadingRate);
    ASSERT_EQ(warning.has_value(), c.Ceiling.has_value());
    if (!warning) continue;
    EXPECT_DOUBLE_EQ(warning->Ceiling, *c.Ceiling);
    EXPECT_EQ(warning->SectionCount, c.SectionCount);
    EXPECT_EQ(warning->NeckRateLimit, std::stod(c.NeckRateLimit));
  }
}

TEST(TNeckRateReachTest, WarningTextNamesTheLimitTheSectionsAndTheCeiling) {
  EXPECT_EQ(NeckRateWarningText({15, 2, 2.1}),
            "NeckRateLimit 15 cannot be reached with 2 sections: the rate rule keeps the neck's "
            "strain rate below 1.05 × N = 2.1 times the loading rate, so no repeat stops by "
            "neck_rate");
  EXPECT_EQ(NeckRateWarningText({1.5, 1, 1}),
            "NeckRateLimit 1.5 cannot be reached with 1 section: its strain rate stays at the "
            "loading rate, so no repeat stops by neck_rate");
}

using TNeckRateRunTest = TSimulationTest;

// Two sections: the default limit 15 is far beyond the ceiling 2.1, and the run goes on to its
// cycle limit, recorded with the warning; a limit of 2, below the ceiling, ends it by the neck.
TEST_F(TNeckRateRunTest, TwoSectionsReachTheStopOnlyBelowTheCeiling) {
  struct TCase {
    const char* NeckRateLimit;
    TStopCode Stop;
    bool Warned;
  };
  const TCase cases[] = {{"15", TStopCode::CycleLimit, true},
                         {"2.1", TStopCode::CycleLimit, true},
                         {"2", TStopCode::NeckRate, false}};
  Set(4, 1, "2");
  Set(3, 7, "20000");
  Set(1, 7, "100");
  PrepareStores();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.NeckRateLimit);
    Set(2, 7, c.NeckRateLimit);
    ASSERT_EQ(Execute(), std::nullopt);
    const TRunRecord& run = LastRun();
    ASSERT_EQ(run.Repeats.size(), 1u);
    EXPECT_EQ(run.Repeats[0].StopCode, c.Stop);
    EXPECT_EQ(run.NeckRateWarning.has_value(), c.Warned);
  }
}

// The default board reaches its stop and carries no warning; the record of the same run with
// the warning computed is otherwise the run it always was.
TEST_F(TNeckRateRunTest, DefaultRunHasNoWarning) {
  Set(3, 7, "20000");
  Set(1, 7, "100");
  PrepareStores();
  ASSERT_EQ(Execute(), std::nullopt);
  EXPECT_FALSE(LastRun().NeckRateWarning);
  EXPECT_EQ(LastRun().Repeats[0].StopCode, TStopCode::NeckRate);
  EXPECT_EQ(LastRun().Repeats[0].LastCycle, 7779);
}

}  // namespace
}  // namespace necksim::testing
