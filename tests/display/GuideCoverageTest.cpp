// SPDX-License-Identifier: GPL-3.0-or-later
// The user guides describe every value cell of the board (by its caption and its name) and every
// series of the four charts (by its name and, where it has one, its quoted title), in both
// languages: a cell or series added to the tables without a word in the guides fails here.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "display/BoardCells.h"
#include "display/ChartTables.h"

namespace necksim {
namespace {

std::string ReadGuide(const std::string& name) {
  std::ifstream file(std::string(NECKSIM_DOCS_DIR) + "/" + name, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// `word` occurs in `text` not followed by a digit (so "Series1" is not found in "Series12").
bool HasWord(const std::string& text, std::string_view word) {
  for (auto at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
    const auto end = at + word.size();
    if (end == text.size() || text[end] < '0' || text[end] > '9') return true;
  }
  return false;
}

// Appends instead of `"x" + std::string(...)`, which g++ 12 at -O3 warns about wrongly
// (-Wrestrict on the inlined copy).
std::string Enclosed(std::string_view before, std::string_view text, std::string_view after) {
  std::string result(before);
  result.append(text).append(after);
  return result;
}

class TGuideCoverageTest : public testing::TestWithParam<const char*> {};

TEST_P(TGuideCoverageTest, DescribesEveryValueCell) {
  const std::string guide = ReadGuide(GetParam());
  ASSERT_FALSE(guide.empty()) << GetParam();
  for (const TBoardCell& cell : BoardCells) {
    EXPECT_NE(guide.find(Enclosed("`", cell.Name, "`")), std::string::npos)
        << GetParam() << " lacks the name " << cell.Name;
    EXPECT_NE(guide.find(Enclosed("| ", cell.Caption, " |")), std::string::npos)
        << GetParam() << " lacks the caption of " << cell.Name << ": " << cell.Caption;
  }
}

// The board table's unit column says what --list-parameters says, written with the guide's
// 10⁻⁵ for the parameter list's 1e-5 (the Russian guide translates the other units: there only
// the strain units are compared).
TEST_P(TGuideCoverageTest, GivesEveryCellTheParameterListsUnit) {
  const std::string guide = ReadGuide(GetParam());
  ASSERT_FALSE(guide.empty()) << GetParam();
  const bool translated = std::string_view(GetParam()) != "guide.md";
  for (const TBoardCell& cell : BoardCells) {
    std::string unit(cell.Unit);
    const auto strain = unit.find("1e-5");
    if (unit.empty() || (translated && strain == std::string::npos)) continue;
    if (strain != std::string::npos) unit.replace(strain, 4, "10\u207B\u2075");
    const auto row = guide.find(Enclosed("| `", cell.Name, "` |"));
    ASSERT_NE(row, std::string::npos) << GetParam() << " has no board row for " << cell.Name;
    const std::string line = guide.substr(row, guide.find('\n', row) - row);
    EXPECT_NE(line.find(Enclosed("| ", unit, " |")), std::string::npos)
        << GetParam() << ": the row of " << cell.Name << " does not give its unit " << unit << ": "
        << line;
  }
}

TEST_P(TGuideCoverageTest, DescribesEverySeries) {
  const std::string guide = ReadGuide(GetParam());
  ASSERT_FALSE(guide.empty()) << GetParam();
  for (const TChartStyle& chart : ChartStyles()) {
    EXPECT_TRUE(HasWord(guide, chart.Name)) << GetParam() << " lacks " << chart.Name;
    EXPECT_NE(guide.find(std::string(chart.LeftAxisTitle)), std::string::npos)
        << GetParam() << " lacks the axis title of " << chart.Name;
    for (const TSeriesStyle& series : chart.Series) {
      EXPECT_TRUE(HasWord(guide, series.Name))
          << GetParam() << " lacks " << chart.Name << " " << series.Name;
      if (series.Title.empty()) continue;
      const std::string title(series.Title);
      EXPECT_TRUE(guide.find("\"" + title + "\"") != std::string::npos ||
                  guide.find("«" + title + "»") != std::string::npos)
          << GetParam() << " lacks the title of " << series.Name << ": " << title;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Guides, TGuideCoverageTest, testing::Values("guide.md", "guide.ru.md"),
                         [](const testing::TestParamInfo<const char*>& guide) {
                           return guide.index == 0 ? std::string("English")
                                                   : std::string("Russian");
                         });

}  // namespace
}  // namespace necksim
