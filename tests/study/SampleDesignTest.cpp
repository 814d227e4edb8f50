// SPDX-License-Identifier: GPL-3.0-or-later
// A design over board cells: the texts typed at its points and the designs it refuses.
#include "study/SampleDesign.h"
#include "study/VariedOption.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "io/JsonWriter.h"

namespace necksim {
namespace {

// Builds sampling designs from board cells paired with distributions, and checks the text that
// ends up in a cell for a given point. A design turns a point and a parameter into a unit
// coordinate, the distribution's quantile turns that into a value, and the cell's type decides how
// it is written: whole numbers are rounded, reals use the board's decimal separator. One group of
// tests passes ready-made parameters to TSampleDesign or calls DesignCellText directly; the last
// goes through MakeSampleDesign, which starts from option texts.
TVariedParameter Varied(const char* name, const char* distribution) {
  return {FindBoardCell(name), ParseDistribution(distribution)};
}

TEST(SampleDesign, TypesEachPointsValuesAsTheCellsRead) {
  const TSampleDesign design(
      {TDesignKind::Lhs, 4},
      {Varied("LoadingRate", "uniform(0.5,2.5)"), Varied("Heterogeneity", "uniform(10,13)"),
       Varied("ActivationEnergy", "choice(20000;30000)")},
      5, false, ',');
  ASSERT_EQ(design.Names(),
            (std::vector<std::string>{"LoadingRate", "Heterogeneity", "ActivationEnergy"}));
  std::vector<std::string> heterogeneity;
  for (std::int64_t i = 0; i < design.PointCount(); ++i) {
    const std::vector<TSweptValue> values = design.PointValues(i);
    // A real in the board's separator, the shortest text of the double the coordinate gives.
    std::string rate = ShortestDouble(0.5 + 2.0 * design.Unit(i, 0));
    // ShortestDouble writes a point, while this design was given a comma. A coordinate of 0.3
    // gives 0.5 + 2.0 * 0.3 = 1.1, so the cell must read "1,1".
    std::replace(rate.begin(), rate.end(), '.', ',');
    EXPECT_EQ(values[0].second, rate);
    heterogeneity.push_back(values[1].second);
    EXPECT_TRUE(values[2].second == "20000" || values[2].second == "30000");
  }
  // Four strata over the whole numbers 10 .. 13: each once.
  std::sort(heterogeneity.begin(), heterogeneity.end());
  EXPECT_EQ(heterogeneity, (std::vector<std::string>{"10", "11", "12", "13"}));
}

TEST(SampleDesign, RoundsANormalOnAnIntegerCellToTheNearestWholeNumberInItsTruncation) {
  const TBoardCell& cell = *FindBoardCell("Heterogeneity");
  // The truncation reaches 5.5 to either side of the mean, so the median stays at 46.
  const TDistribution d = ParseDistribution("normal(46,10,40.5,51.5)");
  EXPECT_EQ(DesignCellText(cell, d, 0.5, '.'), "46");
  EXPECT_EQ(DesignCellText(cell, d, 0.0, '.'), "41");  // 40.5 rounds to 41, within the truncation
  EXPECT_EQ(DesignCellText(cell, d, std::nextafter(1.0, 0.0), '.'),
            "51");  // 51.5 would round to 52
  // The median is exactly 2.5 and must give 3: halves go up here, where rounding to even would
  // give 2.
  EXPECT_EQ(DesignCellText(cell, ParseDistribution("normal(2.5,0.0001)"), 0.5, '.'), "3");
}

TEST(SampleDesign, RefusesDesignsItCannotType) {
  const struct {
    std::vector<TVariedParameter> Parameters;
    const char* Says;
  } cases[] = {
      {{}, "no --vary"},
      {{Varied("LoadingRate", "uniform(1,2)"), Varied("LoadingRate", "uniform(3,4)")},
       "LoadingRate: varied twice"},
      {{Varied("Heterogeneity", "uniform(10.5,20)")}, "needs whole bounds"},
      {{Varied("Heterogeneity", "uniform(0,1e10)")}, "needs whole bounds"},
      {{Varied("Heterogeneity", "normal(0,1,0.2,0.8)")}, "a whole number within the truncation"},
  };
  // The two "whole bounds" cases fail differently: 10.5 has a fraction, whereas 1e10 is whole but
  // still refused for this cell. Between 0.2 and 0.8 there is no whole number that a rounded draw
  // could take.
  for (const auto& c : cases) {
    try {
      // The checks happen in the constructor, so building an unnamed temporary is enough to
      // trigger them.
      TSampleDesign({TDesignKind::Random, 3}, c.Parameters, 1, false, '.');
      ADD_FAILURE() << c.Says << ": accepted";
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(c.Says), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace necksim

namespace necksim {
namespace {

// The design options as the batch interface and the Python package pass them.
TEST(SampleDesign, RefusesBadDesignOptionsWithOneLineNamingTheOption) {
  // A parameter can be named or addressed by its cell: "2,1" is Heterogeneity, which is why giving
  // both forms counts as varying it twice. The comma inside "2,1" belongs to the address, and the
  // first "=" separates it from the distribution.
  const struct {
    const char* Design;
    std::vector<std::string> Varied;
    const char* Says;
  } cases[] = {
      {"lhs:10", {"Heterogeneity=gauss(1,2)"}, "--vary 'Heterogeneity=gauss(1,2)': distribution"},
      {"lhs:10", {"Heterogeneity=uniform(80,10)"}, "needs a < b"},
      {"lhs:10", {"LoadingRate=loguniform(0,1)"}, "bounds above 0"},
      {"lhs:10", {"Hetrogeneity=uniform(1,2)"}, "unknown parameter 'Hetrogeneity'"},
      {"lhs:10", {"0,0=uniform(1,2)"}, "cell (0,0) holds no parameter"},
      {"lhs:10", {"Heterogeneity"}, "expected NAME=DISTRIBUTION"},
      {"lhs:10", {"2,1=uniform(1,2)", "Heterogeneity=uniform(1,3)"}, "Heterogeneity: varied twice"},
      {"lhs:0",
       {"Heterogeneity=uniform(1,2)"},
       "--design 'lhs:0': a design needs at least 1 point"},
      {"cube:3", {"Heterogeneity=uniform(1,2)"}, "unknown design 'cube'"},
  };
  for (const auto& c : cases) {
    try {
      MakeSampleDesign(c.Design, c.Varied, 0, false, '.');
      ADD_FAILURE() << c.Says << ": accepted";
    } catch (const std::invalid_argument& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find(c.Says), std::string::npos) << message;
      // Messages must stay on one line even though they quote the user's option text.
      EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    }
  }
  // MaxDesignSeed itself is still accepted, as the next check shows; one more is refused. That
  // next check also confirms that a cell address is reported back under the parameter's name.
  EXPECT_THROW(
      MakeSampleDesign("lhs:3", {"Heterogeneity=uniform(1,9)"}, MaxDesignSeed + 1, false, '.'),
      std::invalid_argument);
  EXPECT_EQ(MakeSampleDesign("lhs:3", {"2,1=uniform(1,9)"}, MaxDesignSeed, false, '.').Names(),
            std::vector<std::string>{"Heterogeneity"});
}

}  // namespace
}  // namespace necksim
