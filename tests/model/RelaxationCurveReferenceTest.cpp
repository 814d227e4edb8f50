// SPDX-License-Identifier: GPL-3.0-or-later
// The command against a literal, unoptimised statement of its passes: the full quadratic scan of
// the matched-rate pass with every exponential evaluated in place, each named value rounded to
// double where it is assigned. The optimised command must give the same bits.

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "CurveFixture.h"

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

}  // namespace
}  // namespace necksim::testing
