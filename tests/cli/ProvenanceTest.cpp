// SPDX-License-Identifier: GPL-3.0-or-later
// What every state says about itself (version, time, command line, the mode by name), and
// series.csv beside the chart files.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "BatchTestSupport.h"
#include "Version.h"
#include "display/BoardCells.h"
#include "display/ChartTables.h"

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
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), std::count(text.begin(), text.end(), '\r'));
  EXPECT_NE(text.find("\r\nChart3,1,largest section load of repeat 1,"), std::string::npos);
  // A field with a comma is quoted.
  EXPECT_NE(text.find("\r\nChart4,13,\"diameter of the thinnest section (the neck), repeat 6\","),
            std::string::npos);
  // The chart files are as they were.
  EXPECT_EQ(ReadWhole(dir / "Chart2.csv"), "series,x,y\n");
}

// The charts a run holds, as its state lists them, are the tables' charts with as many series
// each, and series.csv has one row for each of them, chart by chart in index order.
TEST(TSeriesCsvTest, TheTablesCoverEverySeriesOfTheState) {
  TScratchDir dir;
  const auto result =
      RunBatchDriver({"--press", "heterogeneity", "--press", "curve", "--press", "execute",
                      "--json", dir / "state.json", "--csv", dir.Path.string()});
  ASSERT_EQ(result.Status, 0) << result.Err;
  const json state = json::parse(ReadWhole(dir / "state.json"));
  std::vector<std::string> expected;  // "ChartN,index" of every series of the state
  for (const auto& [name, series] : state["charts"].items()) {
    ASSERT_TRUE(std::filesystem::exists(dir / (name + ".csv"))) << name;
    for (std::size_t index = 0; index < series.size(); ++index)
      expected.push_back(name + "," + std::to_string(index));
  }
  EXPECT_EQ(state["charts"].size(), ChartCount);
  EXPECT_EQ(expected.size(), ChartSeriesCount);

  std::vector<std::string> rows;  // the first two fields of series.csv's rows
  std::istringstream lines(ReadWhole(dir / "series.csv"));
  std::string line;
  std::getline(lines, line);  // the header
  while (std::getline(lines, line)) {
    const std::size_t second = line.find(',', line.find(',') + 1);
    rows.push_back(line.substr(0, second));
    // The meaning and both quantities are never empty: ",," follows neither.
    EXPECT_NE(line.substr(second, 2), ",,") << line;
  }
  // json's object keeps its keys sorted, which is also Chart1 .. Chart4's order.
  EXPECT_EQ(rows, expected);

  std::size_t row = 0;
  for (const TChartStyle& chart : ChartStyles())
    for (const TChartSeries& series : chart.Series) {
      ASSERT_LT(row, rows.size());
      EXPECT_EQ(rows[row].rfind(std::string(chart.Name) + ",", 0), 0u) << rows[row];
      EXPECT_FALSE(series.Meaning.empty() || series.XQuantity.empty() || series.YQuantity.empty())
          << rows[row];
      EXPECT_FALSE(series.Role.empty()) << rows[row];
      ++row;
    }
}

// The help text and the parameter list count the value cells of the board's table.
TEST(TSeriesCsvTest, TheValueCellsAreCountedFromTheirTable) {
  const auto help = RunBatchDriver({"--help"});
  EXPECT_NE(help.Out.find("list the " + std::to_string(BoardCells.size()) + " value cells"),
            std::string::npos);
  const auto list = RunBatchDriver({"--list-parameters=json"});
  ASSERT_EQ(list.Status, 0) << list.Err;
  const json cells = json::parse(list.Out);
  EXPECT_EQ(cells["parameters"].size(), BoardCells.size());
  const auto text = RunBatchDriver({"--list-parameters"});
  EXPECT_EQ(text.Out.rfind("The " + std::to_string(BoardCells.size()) + " value cells", 0), 0u)
      << text.Out.substr(0, 80);
}

}  // namespace
}  // namespace necksim
