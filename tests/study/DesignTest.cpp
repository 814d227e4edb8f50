// SPDX-License-Identifier: GPL-3.0-or-later
// The grid design and the study's id: grid order with the last axis fastest, shards, the
// refusals, and ids pinned to those the batch interface has always written for the same sweep
// (a change to them splits a sweep's shards written by two versions of the program).

#include <gtest/gtest.h>

#include <stdexcept>

#include "study/GridDesign.h"
#include "study/PointScript.h"
#include "study/ScriptHash.h"

namespace necksim {
namespace {

const TBoardCell& Cell(std::string_view name) {
  return *FindBoardCell(name);
}

TPointScript Presses(char separator, std::vector<TProgramAction> before = {}) {
  TPointScript script;
  script.Separator = separator;
  script.Actions = std::move(before);
  script.ValuesAt = script.Actions.size();
  for (TCommand command : {TCommand::Heterogeneity, TCommand::Curve, TCommand::Execute})
    script.Actions.emplace_back(TPressCommand{command, std::nullopt});
  return script;
}

TEST(TGridDesignTest, PointsAreTheProductInOrderWithTheLastAxisFastest) {
  const TGridDesign grid({TGridAxis(Cell("Heterogeneity"), 0, 60, 4, false, '.'),
                          TGridAxis(Cell("LoadingRate"), {"0.5", "abc"}),
                          TGridAxis(Cell("Amax"), 1, 100, 3, true, ',')});
  EXPECT_EQ(grid.PointCount(), 24);
  EXPECT_EQ(grid.Names(), (std::vector<std::string>{"Heterogeneity", "LoadingRate", "Amax"}));
  struct TCase {
    std::int64_t Point;
    std::vector<std::string> Texts;
  };
  for (const TCase& c :
       {TCase{0, {"0", "0.5", "1"}}, TCase{1, {"0", "0.5", "10"}}, TCase{5, {"0", "abc", "100"}},
        TCase{6, {"20", "0.5", "1"}}, TCase{23, {"60", "abc", "100"}}})
    EXPECT_EQ(grid.PointTexts(c.Point), c.Texts) << "point " << c.Point;
  // A real range in the comma locale is typed with a comma.
  const TGridDesign comma({TGridAxis(Cell("LoadingRate"), 0.5, 1.5, 3, false, ',')});
  EXPECT_EQ(comma.PointTexts(0), std::vector<std::string>{"0,5"});
}

TEST(TGridDesignTest, RefusesACellTwiceAnEmptyAxisAndTooManyPoints) {
  EXPECT_THROW(TGridDesign({TGridAxis(Cell("Amax"), {"1"}), TGridAxis(Cell("Amax"), {"2"})}),
               std::invalid_argument);
  EXPECT_THROW(TGridDesign({TGridAxis(Cell("Amax"), std::vector<std::string>{})}),
               std::invalid_argument);
  EXPECT_THROW(TGridDesign({TGridAxis(Cell("Amax"), 1, 2, 10'000, false, '.'),
                            TGridAxis(Cell("Amin"), 1, 2, 10'000, false, '.')}),
               std::invalid_argument);
}

TEST(TShardTest, ShardsCoverEveryPointOnce) {
  for (const std::int64_t total : {0, 1, 7, 24}) {
    std::vector<int> seen(static_cast<std::size_t>(total));
    for (std::int64_t index = 0; index < 5; ++index) {
      const TShard shard{index, 5};
      for (std::int64_t k = 0; k < shard.Points(total); ++k)
        ++seen.at(static_cast<std::size_t>(shard.Point(k)));
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), total) << total << " points";
  }
}

TEST(TStudyIdTest, IdsAreThoseOfTheBatchInterface) {
  // necksim --sweep 'Heterogeneity=0:60:4' --sweep 'LoadingRate=0.5:1.5:3' --sweep
  // 'Amax=3000;6000' --mode rate --press heterogeneity --press curve --press execute
  const TGridDesign grid({TGridAxis(Cell("Heterogeneity"), 0, 60, 4, false, '.'),
                          TGridAxis(Cell("LoadingRate"), 0.5, 1.5, 3, false, '.'),
                          TGridAxis(Cell("Amax"), {"3000", "6000"})});
  const TPointScript rate = Presses('.', {TSelectMode{TMode::RateSeries}});
  EXPECT_EQ(MakeStudyId(grid, rate, "0.2.0"), "6951db1292d957af");
  // necksim --decimal-separator , --set CycleLimit=2000 --sweep '1,3=0,5;0,7' --press execute
  const TGridDesign list({TGridAxis(*FindBoardCell(TCellAddress{1, 3}), {"0,5", "0,7"})});
  TPointScript execute;
  execute.Separator = ',';
  execute.Actions = {TTypeCell{3, 7, "2000"}, TPressCommand{TCommand::Execute, std::nullopt}};
  execute.ValuesAt = 1;
  EXPECT_EQ(MakeStudyId(list, execute, "0.2.0"), "6e6bdb12377f0d86");
  // Anything that changes what the points compute changes the id.
  EXPECT_NE(MakeStudyId(grid, rate, "0.2.1"), "6951db1292d957af");
  EXPECT_NE(MakeStudyId(grid, Presses('.'), "0.2.0"), "6951db1292d957af");
  EXPECT_NE(MakeStudyId(grid, Presses(',', {TSelectMode{TMode::RateSeries}}), "0.2.0"),
            "6951db1292d957af");
}

}  // namespace
}  // namespace necksim
