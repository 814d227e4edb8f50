// SPDX-License-Identifier: GPL-3.0-or-later
// The designs of the sensitivity analyses: the Saltelli matrices built from one Sobol sequence,
// Morris trajectories on their grid (also when spread out), their labels, parsing and refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <stdexcept>

#include "study/MorrisDesign.h"
#include "study/SaltelliDesign.h"
#include "study/UnitSample.h"

namespace necksim {
namespace {

// Checks Saltelli and Morris designs end to end: ParseDesignRequest turns a text into a request,
// UnitSample returns its points as one flat vector, k coordinates per point, and DesignLabelTexts
// says where a point stands in the design. The Saltelli matrices are rebuilt from a plain Sobol
// sample, Morris trajectories are walked step by step and then compared for spread, and the last
// test collects the refusals.
TEST(SaltelliDesign, MatricesComeFromOneSobolSequence) {
  constexpr std::int64_t n = 16;
  constexpr std::size_t k = 3;
  // One Sobol row of 2k = 6 coordinates feeds both matrices: the first three go to A, the last
  // three to B.
  const std::vector<double> sobol = UnitSample({TDesignKind::Sobol, n}, 2 * k, 0, false);
  const TDesignRequest request = ParseDesignRequest("saltelli:16");
  // The points are k + 2 blocks of n rows: A, B and one mixed matrix per parameter, here 16 * 5 =
  // 80.
  ASSERT_EQ(DesignPointCount(request, k), n * 5);
  const std::vector<double> u = UnitSample(request, k, 0, false);
  ASSERT_EQ(u.size(), static_cast<std::size_t>(n) * 5 * k);
  const auto at = [&](std::int64_t point, std::size_t j) {
    return u[static_cast<std::size_t>(point) * k + j];
  };
  for (std::int64_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < k; ++j) {
      const double a = sobol[static_cast<std::size_t>(i) * 2 * k + j];
      const double b = sobol[static_cast<std::size_t>(i) * 2 * k + k + j];
      EXPECT_EQ(at(i, j), a);
      EXPECT_EQ(at(n + i, j), b);
      // Block 2 + m is A with column m alone taken from B. For m = 1 and i = 3 that is point 3 *
      // 16 + 3 = 51.
      for (std::size_t m = 0; m < k; ++m)
        EXPECT_EQ(at((2 + static_cast<std::int64_t>(m)) * n + i, j), j == m ? b : a);
    }
  EXPECT_EQ(DesignLabelNames(TDesignKind::Saltelli), std::vector<std::string>{"matrix"});
  EXPECT_EQ(DesignLabelTexts(request, k, 0)[0], "A");
  EXPECT_EQ(DesignLabelTexts(request, k, n + 3)[0], "B");
  // Point 79 lies in block 79 / 16 = 4, the mixed matrix of m = 2; the label counts parameters
  // from 1.
  EXPECT_EQ(DesignLabelTexts(request, k, 4 * n + 15)[0], "AB3");
  // Scrambled, the seed decides the points; plain, it does not.
  EXPECT_EQ(UnitSample(request, k, 1, false), UnitSample(request, k, 2, false));
  EXPECT_NE(UnitSample(request, k, 1, true), UnitSample(request, k, 2, true));
}

TEST(MorrisDesign, EachStepMovesOneParameterByHalfTheRangeOnTheGrid) {
  for (const char* text : {"morris:20", "morris:20:6", "morris:10:8:40"}) {
    const TDesignRequest request = ParseDesignRequest(text);
    constexpr std::size_t k = 5;
    const std::vector<double> u = UnitSample(request, k, 7, false);
    ASSERT_EQ(u.size(), static_cast<std::size_t>(DesignPointCount(request, k)) * k) << text;
    const double p = request.Levels;
    for (std::int64_t t = 0; t < request.Points; ++t) {
      std::set<std::size_t> moved;
      for (std::size_t s = 0; s <= k; ++s) {
        // A trajectory is k + 1 consecutive points, so trajectory 2, step 4 starts at (2 * 6 + 4)
        // * 5 = 80.
        const std::size_t row = (static_cast<std::size_t>(t) * (k + 1) + s) * k;
        for (std::size_t j = 0; j < k; ++j) {
          // Coordinates sit at the centres of p equal cells, so this gives back the cell's index,
          // 0 to p - 1: with p = 6, 0.25 becomes 1.
          const double level = u[row + j] * p - 0.5;
          EXPECT_NEAR(level, std::round(level), 1e-12) << text;
          EXPECT_GE(level, 0);
          EXPECT_LT(level, p);
          // Step 0 is left out because the row before it belongs to another trajectory, or does
          // not exist.
          if (s > 0 && u[row + j] != u[row - k + j]) {
            EXPECT_NEAR(std::abs(u[row + j] - u[row - k + j]), MorrisDelta, 1e-15) << text;
            moved.insert(j);
          }
        }
        // The set must grow by exactly one at each step. A step that moves nothing, or a parameter
        // moved before, leaves it short; two new ones overshoot.
        EXPECT_EQ(moved.size(), s) << text << " trajectory " << t << " step " << s;
      }
    }
    // Point 2 * 6 + 4 = 16 is step 4 of trajectory 2, both counted from 0.
    const auto labels = DesignLabelTexts(request, k, 2 * (k + 1) + 4);
    EXPECT_EQ(labels, (std::vector<std::string>{"2", "4"}));
  }
}

// Here steps is the number of points per trajectory, k + 1, and each pair of trajectories is
// counted once.
double Spread(const std::vector<double>& u, std::size_t k, std::size_t steps) {
  // The sum of distances between the trajectories' starting points: a coarse spread measure.
  const std::size_t r = u.size() / (k * steps);
  double sum = 0;
  for (std::size_t a = 0; a < r; ++a)
    for (std::size_t b = a + 1; b < r; ++b) {
      double square = 0;
      for (std::size_t j = 0; j < k; ++j) {
        const double d = u[a * steps * k + j] - u[b * steps * k + j];
        square += d * d;
      }
      sum += std::sqrt(square);
    }
  return sum;
}

TEST(MorrisDesign, SpreadingKeepsTrajectoriesOfTheCandidatesFartherApart) {
  constexpr std::size_t k = 4;
  const std::vector<double> plain = UnitSample(ParseDesignRequest("morris:6"), k, 3, false);
  const std::vector<double> spread = UnitSample(ParseDesignRequest("morris:6:4:60"), k, 3, false);
  EXPECT_EQ(spread, UnitSample(ParseDesignRequest("morris:6:4:60"), k, 3, false));
  EXPECT_NE(UnitSample(ParseDesignRequest("morris:6"), k, 4, false), plain);
  // Both designs have 6 trajectories, so both sums run over the same 15 pairs and can be compared
  // without scaling.
  EXPECT_GT(Spread(spread, k, k + 1), Spread(plain, k, k + 1));
}

TEST(SensitivityDesign, RefusesBadDesigns) {
  // Says is a piece of the expected message, so a text refused for some other reason still fails
  // the test.
  const struct {
    const char* Text;
    const char* Says;
  } cases[] = {
      {"morris:10:3", "even number of levels"},
      {"morris:10:102", "even number of levels"},
      {"morris:10:0", "even number of levels"},
      {"morris:10:4:5", "candidates run from R"},
      {"morris:10:4:1001", "candidates run from R"},
      {"morris:10:x", "malformed level count"},
      {"saltelli:0", "at least 1 point"},
      {"saltelli:1:2", "malformed point count"},
      {"spot:3", "saltelli or morris"},
  };
  for (const auto& c : cases) {
    try {
      ParseDesignRequest(c.Text);
      // Reached only when parsing returns normally.
      ADD_FAILURE() << c.Text << " was accepted";
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(c.Says), std::string::npos) << e.what();
    }
  }
  // With k = 4 the 200000 rows become 200000 * 6 = 1,200,000 points, so the size depends on the
  // parameter count as well as the text.
  EXPECT_THROW(UnitSample(ParseDesignRequest("saltelli:200000"), 4, 0, false),
               std::invalid_argument);
  EXPECT_THROW(UnitSample(ParseDesignRequest("morris:4"), 3, 0, true), std::invalid_argument);
  // Saltelli needs two Sobol coordinates per parameter, so this count goes just past the limit,
  // whether the maximum is even or odd.
  EXPECT_THROW(UnitSample(ParseDesignRequest("saltelli:4"), MaxSobolDimensions / 2 + 1, 0, false),
               std::invalid_argument);
}

}  // namespace
}  // namespace necksim
