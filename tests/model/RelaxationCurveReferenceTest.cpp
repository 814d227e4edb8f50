// SPDX-License-Identifier: GPL-3.0-or-later
// The command against a literal, unoptimised statement of its passes: the full quadratic scan of
// the matched-rate pass with every exponential evaluated in place, each named value rounded to
// double where it is assigned. The optimised command must give the same bits.

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "CurveFixture.h"
#include "model/MatchedRateSearch.h"

namespace necksim::testing {
namespace {

using Real = long double;

struct TReferenceCurve {
  std::array<std::vector<TPoint>, 5> Series;
  std::vector<double> Table;  // 1-based
  bool SomeStrainWithoutMatch = false;
};

TReferenceCurve LiteralCurve(const TBoard& board) {
  const double T = board.ReadReal(4, 7);
  const std::int32_t epsmax = board.ReadInteger(3, 9);
  const std::int32_t epsmin = board.ReadInteger(4, 9);
  const double Amax = board.ReadReal(1, 9);
  const std::int32_t H = board.ReadInteger(4, 5);
  const double Amin = board.ReadReal(2, 9);
  const double Ampl = board.ReadReal(1, 11);
  const std::int32_t Shift = board.ReadInteger(4, 11);
  const std::int32_t Position = board.ReadInteger(3, 11);
  const double Krut = board.ReadReal(2, 11);

  TReferenceCurve out;
  out.Table.assign(static_cast<std::size_t>(epsmax) + 1, 0.0);
  auto& table = out.Table;
  const Real ln10 = logl(10.0L);

  for (std::int32_t eps = 1; eps <= epsmax; ++eps) {
    const std::int32_t D = epsmin * epsmin - epsmax * epsmax;  // no wrap on these boards
    const Real lgAmax = logl(Amax) / ln10;
    const Real lgAmin = logl(Amin) / ln10;
    double B = static_cast<double>(
        static_cast<Real>(eps) / epsmax * lgAmax +
        (epsmax * lgAmin - epsmin * lgAmax) * (static_cast<Real>(epsmin) / D) *
            (static_cast<Real>(eps) / epsmax - static_cast<Real>(epsmax) / eps));
    if (B - (lgAmin - 1) < 0) B = static_cast<double>(lgAmin - 1);
    out.Series[0].push_back({static_cast<double>(eps), B});
    const std::int32_t d = eps - Position;
    const Real G =
        Ampl * expl(-0.2L * ((static_cast<Real>(d) * Krut) * (static_cast<Real>(d) * Krut)));
    const double L = static_cast<double>((1 - G * sinl(Krut * (static_cast<Real>(d) - Shift))) * B);
    out.Series[1].push_back({static_cast<double>(eps), L});
    table[static_cast<std::size_t>(eps)] = static_cast<double>(expl(ln10 * L));
  }

  const Real T2 = static_cast<Real>(T) + static_cast<Real>(T) / 30;
  for (std::int32_t eps = 1; eps <= epsmax; ++eps) {
    const Real A0 = expl(1000 * H / (8.31L * T)) * table[static_cast<std::size_t>(eps)];
    const double V1 = static_cast<double>(A0 * expl(-1000 * H / (8.31L * T)) * eps);
    const double V2 = static_cast<double>(A0 * expl(-1000 * H / (8.31L * T2)) * eps);
    const double He = static_cast<double>(-8.31L * logl(static_cast<Real>(V1) / V2) /
                                          (1000 / static_cast<Real>(T) - 1000 / T2));
    out.Series[2].push_back({static_cast<double>(eps), static_cast<double>(0.05L * He)});
  }

  double X1 = 0, X2 = 0;
  for (std::int32_t e = 1; e <= epsmax; ++e) {
    std::int32_t t = -1;
    const auto ue = static_cast<std::size_t>(e);
    const double W1 = static_cast<double>(expl(1000 * H / (8.31L * T)) * table[ue] *
                                          expl(-1000 * H / (8.31L * T)) * e);
    for (std::int32_t i = 1; i <= epsmax; ++i) {
      const Real W2 = expl(1000 * H / (8.31L * T)) * table[static_cast<std::size_t>(i)] *
                      expl(-1000 * H / (8.31L * T2)) * i;
      if (!(W1 - W2 > 0) && t == -1) {
        t = i;
        const auto ut = static_cast<std::size_t>(t);
        X1 = static_cast<double>(
            8.31L * logl((static_cast<Real>(e) * table[ue]) / (static_cast<Real>(t) * table[ut])) /
            (1000 / static_cast<Real>(T) - 1000 / T2));
        X2 = static_cast<double>(8.31L * logl(static_cast<Real>(e) / t) /
                                 (1000 / static_cast<Real>(T) - 1000 / T2));
      }
    }
    if (t == -1) out.SomeStrainWithoutMatch = true;
    out.Series[3].push_back({static_cast<double>(e), static_cast<double>(0.05L * X1 + 1)});
    out.Series[4].push_back({static_cast<double>(e), static_cast<double>(0.05L * X2)});
  }
  return out;
}

std::uint64_t Bits(double value) {
  return std::bit_cast<std::uint64_t>(value);
}

class RelaxationCurveReference : public TCurveTest {
 protected:
  void ExpectSameAsReference(const TReferenceCurve& reference) {
    ASSERT_EQ(Press(), std::nullopt);
    const std::size_t n = reference.Table.size() - 1;
    for (std::size_t k = 1; k <= n; ++k)
      ASSERT_EQ(Bits(Curve.RelaxationTable[k]), Bits(reference.Table[k])) << "entry " << k;
    for (int index = 0; index < 5; ++index) {
      const std::vector<TPoint> points = Series(index).Points();
      const auto& expected = reference.Series[static_cast<std::size_t>(index)];
      ASSERT_EQ(points.size(), expected.size()) << "series " << index;
      for (std::size_t i = 0; i < points.size(); ++i) {
        ASSERT_EQ(points[i].X, expected[i].X) << "series " << index << ", point " << i;
        ASSERT_EQ(Bits(points[i].Y), Bits(expected[i].Y))
            << "series " << index << " at eps " << expected[i].X << ": " << points[i].Y
            << ", expected " << expected[i].Y;
      }
    }
  }
};

TEST_F(RelaxationCurveReference, DefaultBoardGivesTheSameBits) {
  const TReferenceCurve reference = LiteralCurve(Board);
  EXPECT_FALSE(reference.SomeStrainWithoutMatch);
  ExpectSameAsReference(reference);
}

// Where no strain at the raised temperature reaches the value at T, X1 and X2 keep the values of
// the previous e. A negative activation energy gets there: the raised temperature then lowers the
// rate, and near the largest strain times rate nothing at T' reaches it.
TEST_F(RelaxationCurveReference, StrainsWithoutAMatchKeepThePreviousEnergies) {
  struct TBoardEdit {
    TCell Cell;
    const char* Text;
  };
  const std::vector<std::vector<TBoardEdit>> candidates = {
      {{CurveCell::H, "-40"}},
      {{CurveCell::H, "-5"}, {CurveCell::EpsMax, "300"}},
      {{CurveCell::EpsMax, "50"},
       {CurveCell::Position, "25"},
       {CurveCell::Ampl, "0.9"},
       {CurveCell::Krut, "0.5"},
       {CurveCell::H, "-1"}},
  };
  for (const auto& edits : candidates) {
    Board.FillDefaults();
    for (const TBoardEdit& edit : edits) Set(edit.Cell, edit.Text);
    const TReferenceCurve reference = LiteralCurve(Board);
    if (!reference.SomeStrainWithoutMatch) continue;
    ExpectSameAsReference(reference);
    return;
  }
  FAIL() << "no candidate board has a strain without a match";
}

// Boards whose rate curves rise, fall back and rise again, so that the i found for successive e
// jumps both ways, and the longest curve.
TEST_F(RelaxationCurveReference, BoardsWithDentsAndTheLongestCurveGiveTheSameBits) {
  struct TBoardEdit {
    TCell Cell;
    const char* Text;
  };
  const std::vector<std::vector<TBoardEdit>> boards = {
      {{CurveCell::EpsMax, "2000"}},
      {{CurveCell::EpsMax, "1500"}, {CurveCell::Ampl, "0.9"}, {CurveCell::Krut, "0.3"}},
      {{CurveCell::EpsMax, "800"},
       {CurveCell::Position, "200"},
       {CurveCell::Ampl, "3"},
       {CurveCell::Krut, "0.05"},
       {CurveCell::Shift, "7"}},
      {{CurveCell::EpsMax, "600"}, {CurveCell::H, "400"}, {CurveCell::T, "900"}},
      {{CurveCell::EpsMax, "1"}},
  };
  for (std::size_t b = 0; b < boards.size(); ++b) {
    SCOPED_TRACE("board " + std::to_string(b));
    Board.FillDefaults();
    for (const TBoardEdit& edit : boards[b]) Set(edit.Cell, edit.Text);
    ExpectSameAsReference(LiteralCurve(Board));
  }
}

// The search against the scan it replaces, on values the command cannot form without a fault
// (infinities, NaN) as well as ties, signed zeros and e without any qualifying i.
std::int32_t LiteralScan(const std::vector<Real>& w2, double w1) {
  for (std::size_t i = 1; i < w2.size(); ++i)
    if (!(w1 - w2[i] > 0)) return static_cast<std::int32_t>(i);
  return -1;
}

TEST(MatchedRateSearch, FindsTheScansFirstIndex) {
  const Real inf = std::numeric_limits<Real>::infinity();
  const Real nan = std::numeric_limits<Real>::quiet_NaN();
  const double dinf = std::numeric_limits<double>::infinity();
  const double dnan = std::numeric_limits<double>::quiet_NaN();
  struct TCase {
    const char* Name;
    std::vector<Real> W2;  // entry 0 unused
  };
  const std::vector<TCase> cases = {
      {"empty", {0}},
      {"one", {0, 2}},
      {"rising", {0, 1, 2, 3, 4, 5}},
      {"falling", {0, 5, 4, 3, 2, 1}},
      {"ties", {0, 1, 3, 3, 2, 3, 5, 5}},
      {"signed zeros", {0, -0.0L, 0.0L, -1, 0.5L}},
      {"infinity inside", {0, 1, inf, 2, inf, 3}},
      {"minus infinity", {0, -inf, -inf, -1, 4}},
      {"NaN inside", {0, 1, 2, nan, 10, 20}},
      {"NaN first", {0, nan, 1, 2}},
      {"NaN after infinity", {0, 3, inf, nan, 1}},
      {"tiny differences", {0, 1.0L, 1.0L + 0x1p-63L, 1.0L + 0x1p-62L, 0x1p-16440L}},
  };
  const std::vector<double> queries = {0,   -0.0, 1,    2,     2.5,   3,         5,
                                       100, -1,   dinf, -dinf, dnan,  0x1p-1074, 1.0 + 0x1p-52,
                                       0.5, 4,    20,   21,    1e308, -1e308};
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.Name);
    // One search object for all queries, in order and then backwards: the walk from the previous
    // end is part of what is checked.
    TMatchedRateSearch search(test.W2);
    for (double w1 : queries) EXPECT_EQ(search.FirstNotBelow(w1), LiteralScan(test.W2, w1)) << w1;
    for (auto q = queries.rbegin(); q != queries.rend(); ++q)
      EXPECT_EQ(search.FirstNotBelow(*q), LiteralScan(test.W2, *q)) << *q;
  }
}

// Long random sequences with jumps both ways: the galloping walk against the scan.
TEST(MatchedRateSearch, RandomSequencesAgreeWithTheScan) {
  std::mt19937_64 random(20261222);
  std::uniform_real_distribution<double> step(-1.0, 3.0);
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::vector<Real> w2(1 + 1 + random() % 700, 0);
    Real level = 0;
    for (std::size_t i = 1; i < w2.size(); ++i) w2[i] = level += static_cast<Real>(step(random));
    TMatchedRateSearch search(w2);
    for (int q = 0; q < 500; ++q) {
      const double w1 = step(random) * static_cast<double>(w2.size());
      ASSERT_EQ(search.FirstNotBelow(w1), LiteralScan(w2, w1)) << w1;
    }
  }
}

}  // namespace
}  // namespace necksim::testing
