// SPDX-License-Identifier: GPL-3.0-or-later
// The unit-cube samples of the designs: the Latin hypercube's strata (also after an integer
// cell's rounding), the Sobol sequence against its published points, seeds and refusals.
#include "study/UnitSample.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "study/SampleDesign.h"

namespace necksim {
namespace {

// Checks the points UnitSample draws for the Lhs, Sobol and Random kinds, mostly by counting how
// many fall in each equal slice of a coordinate. The same count is repeated after DesignCellText
// has turned the points into whole numbers, Sobol points are compared with a fixture file, and the
// remaining tests cover seeds and refusals. The sample is one flat vector, so coordinate j of
// point i is at i * dimensions + j.
TEST(UnitSample, LatinHypercubeHoldsOnePointInEachStratumOfEachCoordinate) {
  const struct {
    std::int64_t N;
    std::size_t Dimensions;
    std::uint64_t Seed;
  } cases[] = {{1, 3, 0}, {2, 1, 5}, {10, 3, 1}, {100, 24, 7}, {1000, 5, 123456789}};
  for (const auto& c : cases) {
    const std::vector<double> u = UnitSample({TDesignKind::Lhs, c.N}, c.Dimensions, c.Seed, false);
    ASSERT_EQ(u.size(), static_cast<std::size_t>(c.N) * c.Dimensions);
    for (std::size_t j = 0; j < c.Dimensions; ++j) {
      std::vector<int> held(static_cast<std::size_t>(c.N), 0);
      for (std::int64_t i = 0; i < c.N; ++i) {
        const double x = u[static_cast<std::size_t>(i) * c.Dimensions + j];
        ASSERT_GE(x, 0.0);
        // These bounds must stop the test when broken: x = 1 would give index N, past the end of
        // held.
        ASSERT_LT(x, 1.0);
        ++held[static_cast<std::size_t>(std::floor(x * static_cast<double>(c.N)))];
      }
      // N points in N strata with a count of 1 everywhere rules out both gaps and doubles.
      for (int count : held) EXPECT_EQ(count, 1) << "N " << c.N << ", coordinate " << j;
    }
  }
}

TEST(UnitSample, RoundedLatinHypercubeHoldsOnePointInEachStratumsWholeNumbers) {
  // SectionCount is an integer cell; uniform(a,b) there draws the whole numbers a..b.
  const TBoardCell& cell = *FindBoardCell("SectionCount");
  const struct {
    const char* Distribution;
    std::int64_t N;
    int Low, Values;  // the whole numbers Low .. Low + Values - 1
  } cases[] = {{"uniform(2,11)", 10, 2, 10},
               {"uniform(2,11)", 5, 2, 10},
               {"uniform(2,11)", 2, 2, 10},
               {"uniform(10,200)", 191, 10, 191},
               {"uniform(1,12)", 4, 1, 12}};
  for (const auto& c : cases) {
    const TDistribution d = ParseDistribution(c.Distribution);
    const std::vector<double> u = UnitSample({TDesignKind::Lhs, c.N}, 1, 3, false);
    std::vector<int> held(static_cast<std::size_t>(c.N), 0);
    for (double x : u) {
      const int value = std::stoi(DesignCellText(cell, d, x, '.'));
      // The range check keeps the stratum index below within 0 to N - 1.
      ASSERT_GE(value, c.Low);
      ASSERT_LT(value, c.Low + c.Values);
      // N divides Values: stratum k holds the numbers Low + k Values / N and the next ones.
      const auto k = static_cast<std::size_t>((value - c.Low) * c.N / c.Values);
      // For uniform(2,11) with N = 5, the value 7 gives (7 - 2) * 5 / 10 = 2 in integer division;
      // stratum 2 holds the numbers 6 and 7.
      ++held[k];
    }
    for (int count : held) EXPECT_EQ(count, 1) << c.Distribution << " N " << c.N;
  }
}

TEST(UnitSample, UnscrambledSobolEqualsThePublishedSequence) {
  std::ifstream in(NECKSIM_STUDY_FIXTURES "/sobol-first-points.txt");
  ASSERT_TRUE(in) << "the fixture is missing";
  std::string line;
  // The loop needs no body: it skips the leading # lines and leaves the first other line, the list
  // of dimensions, in line for the parsing below.
  while (std::getline(in, line) && line.starts_with('#')) {
  }
  std::vector<std::size_t> dimensions;
  std::istringstream names(line);
  for (std::size_t d; names >> d;) dimensions.push_back(d);
  ASSERT_EQ(dimensions.size(), 48U);
  // All dimensions are drawn, although the fixture lists only 48, so that a listed number serves
  // directly as the column index, counted from 0.
  const std::vector<double> u = UnitSample({TDesignKind::Sobol, 32}, MaxSobolDimensions, 0, false);
  int point = 0;
  for (; std::getline(in, line); ++point) {
    std::istringstream numerators(line);
    for (std::size_t d : dimensions) {
      // If a row runs out of numbers, -1 stays and the comparison fails, since no coordinate is
      // negative.
      std::int64_t numerator = -1;
      numerators >> numerator;
      // The fixture stores whole numerators over 2^30. Scaling by a power of two is exact in a
      // double, so the test can ask for equality without a tolerance.
      EXPECT_EQ(u[static_cast<std::size_t>(point) * MaxSobolDimensions + d],
                static_cast<double>(numerator) * 0x1p-30)
          << "point " << point + 1 << ", dimension " << d;
    }
  }
  // Without this count a fixture cut short, even one with no points at all, would pass.
  EXPECT_EQ(point, 32);
}

TEST(UnitSample, SeedsDecideRandomLatinAndScrambledSamples) {
  for (TDesignKind kind : {TDesignKind::Random, TDesignKind::Lhs, TDesignKind::Sobol}) {
    // Only Sobol needs scrambling for its seed to matter; a Latin hypercube draws from the seed
    // anyway and refuses the flag.
    const bool scramble = kind == TDesignKind::Sobol;
    const TDesignRequest request{kind, 64};
    EXPECT_EQ(UnitSample(request, 4, 9, scramble), UnitSample(request, 4, 9, scramble));
    EXPECT_NE(UnitSample(request, 4, 9, scramble), UnitSample(request, 4, 10, scramble));
  }
  // Unscrambled, the seed plays no part.
  EXPECT_EQ(UnitSample({TDesignKind::Sobol, 8}, 3, 1, false),
            UnitSample({TDesignKind::Sobol, 8}, 3, 2, false));
  // A digital shift keeps the sequence's stratification: the first 2^k points after the
  // all-zeros one and that point's shifted image, 2^k in all, hold one point per 1/2^k.
  std::vector<double> shifted = UnitSample({TDesignKind::Sobol, 15}, 2, 4, true);
  for (std::size_t j = 0; j < 2; ++j) {
    std::vector<int> held(16, 0);
    // Multiplying by 16 and truncating gives the cell of width 1/16: 0.40 falls in cell 6.
    for (std::size_t i = 0; i < 15; ++i) ++held[static_cast<std::size_t>(shifted[i * 2 + j] * 16)];
    // Fifteen points cannot fill 16 cells. The one left empty belongs to the shifted image of the
    // all-zeros point, which the sample leaves out.
    EXPECT_EQ(std::count(held.begin(), held.end(), 0), 1) << "coordinate " << j;
    EXPECT_EQ(std::count(held.begin(), held.end(), 1), 15) << "coordinate " << j;
  }
}

TEST(UnitSample, RefusesBadDesigns) {
  const struct {
    const char* Text;
    const char* Says;
  } cases[] = {
      {"grid:10", "unknown design 'grid'"}, {"lhs", "expected KIND:N"},
      {"lhs:0", "at least 1 point"},        {"lhs:-3", "at least 1 point"},
      {"lhs:ten", "malformed point count"}, {"sobol:1000001", "over the design's limit of 1000000"},
  };
  for (const auto& c : cases) {
    try {
      ParseDesignRequest(c.Text);
      ADD_FAILURE() << c.Text << " was accepted";
    } catch (const std::invalid_argument& e) {
      // The fragment must occur in the message, which ties each text to its own reason for
      // refusal.
      EXPECT_NE(std::string(e.what()).find(c.Says), std::string::npos) << e.what();
    }
  }
  // The limit itself is still accepted; the table above refuses one point more.
  EXPECT_EQ(ParseDesignRequest("sobol:1000000").Points, 1'000'000);
  // These requests are built directly and never pass through the parser, so UnitSample has to do
  // the refusing itself: scrambling for a Latin hypercube here, one dimension too many for Sobol
  // next.
  EXPECT_THROW(UnitSample({TDesignKind::Lhs, 4}, 2, 1, true), std::invalid_argument);
  EXPECT_THROW(UnitSample({TDesignKind::Sobol, 4}, MaxSobolDimensions + 1, 1, false),
               std::invalid_argument);
}

}  // namespace
}  // namespace necksim
