// SPDX-License-Identifier: GPL-3.0-or-later
// What every state says about itself (version, time, command line, the mode by name), and
// series.csv beside the chart files.

#include <gtest/gtest.h>

#include <algorithm>

#include "BatchTestSupport.h"
#include "Version.h"
#include "io/SeriesTable.h"

namespace necksim {
namespace {

using nlohmann::json;
using testing_support::ReadWhole;
using testing_support::RunBatchDriver;
using testing_support::TScratchDir;

bool IsCreatedTime(const std::string& text) {
  // YYYY-MM-DDTHH:MM:SSZ
  if (text.size() != 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
      text[16] != ':' || text[19] != 'Z')
    return false;
  for (std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u, 11u, 12u, 14u, 15u, 17u, 18u})
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
  return true;
}

TEST(TProvenanceTest, VersionTimeCommandLineAndModeName) {
  TScratchDir dir;
  const std::string path = dir / "state\xFF.json";  // a name that is not UTF-8
  const std::vector<std::string> arguments{"--mode", "temperature", "--json", path};
  const auto result = RunBatchDriver(arguments);
  ASSERT_EQ(result.Status, 0) << result.Err;
  const json state = json::parse(ReadWhole(path));
  EXPECT_EQ(state["necksim_version"], NECKSIM_VERSION);
  EXPECT_TRUE(IsCreatedTime(state["created"])) << state["created"];
  EXPECT_EQ(state["command_line"],
            json({"--mode", "temperature", "--json", (dir / "state") + "\xEF\xBF\xBD.json"}));
  EXPECT_EQ(state["mode"], 1);
  EXPECT_EQ(state["mode_name"], "temperature");
}

TEST(TSeriesCsvTest, OneRowPerSeriesBesideTheChartFiles) {
  TScratchDir dir;
  const auto result = RunBatchDriver({"--csv", dir.Path.string()});
  ASSERT_EQ(result.Status, 0) << result.Err;
  const std::string text = ReadWhole(dir / "series.csv");
  ASSERT_EQ(text.rfind("chart,series,name,x_quantity,x_unit,y_quantity,y_unit\r\n", 0), 0u);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1 + 6 + 7 + 10 + 14);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), std::count(text.begin(), text.end(), '\r'));
  EXPECT_NE(text.find("\r\nChart3,1,largest section load of repeat 1,"), std::string::npos);
  // A field with a comma is quoted.
  EXPECT_NE(text.find("\r\nChart4,13,\"diameter of the thinnest section (the neck), repeat 6\","),
            std::string::npos);
  // The chart files are as they were.
  EXPECT_EQ(ReadWhole(dir / "Chart2.csv"), "series,x,y\n");
}

TEST(TSeriesCsvTest, TheTableCoversEverySeriesInOrder) {
  const int counts[] = {6, 7, 10, 14};
  std::size_t row = 0;
  for (int chart = 0; chart < 4; ++chart)
    for (int series = 0; series < counts[chart]; ++series, ++row) {
      ASSERT_LT(row, SeriesMeanings().size());
      const TSeriesMeaning& meaning = SeriesMeanings()[row];
      EXPECT_EQ(meaning.Chart, "Chart" + std::to_string(chart + 1));
      EXPECT_EQ(meaning.Series, series);
      EXPECT_FALSE(meaning.Name.empty());
      EXPECT_FALSE(meaning.XQuantity.empty());
      EXPECT_FALSE(meaning.YQuantity.empty());
    }
  EXPECT_EQ(row, SeriesMeanings().size());
}

}  // namespace
}  // namespace necksim
