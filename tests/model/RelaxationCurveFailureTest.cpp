// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <ostream>
#include <string>

#include "CurveFixture.h"

namespace necksim::testing {
namespace {

// A completed earlier press with epsmax 700: a table, a CurveLength and five full series that a
// failing press must leave or clear as the failure demands.
class RelaxationCurveFailure : public TCurveTest {
 protected:
  // Leaves two lengths that can be told apart: 700 stored in Curve by the completed press, and
  // 1000 back on the board. A test can then see from CurveLength whether its failing press got as
  // far as storing the new length. The table is copied after the press, and refilling the board
  // touches neither Curve nor the chart.
  void SetUp() override {
    Set(CurveCell::EpsMax, "700");
    ASSERT_EQ(Press(), std::nullopt);
    TableBefore = Curve.RelaxationTable;
    Board.FillDefaults();
  }

  // Covers entry 0 and the tail beyond the curve too. A failed ASSERT leaves only this helper; the
  // calling test goes on.
  void ExpectTableUnchanged() const {
    for (int k = 0; k <= MaxCurveLength; ++k)
      ASSERT_EQ(Curve.RelaxationTable[k], TableBefore[k]) << "entry " << k;
  }
  void ExpectSeriesSizes(int s0, int s1, int s2, int s3, int s4) const {
    EXPECT_EQ(Series(0).Size(), s0);
    EXPECT_EQ(Series(1).Size(), s1);
    EXPECT_EQ(Series(2).Size(), s2);
    EXPECT_EQ(Series(3).Size(), s3);
    EXPECT_EQ(Series(4).Size(), s4);
  }

  TTable TableBefore{};
};

// ---------------------------------------------------------------------------------------------
// Cells that do not convert

struct TBadCellCase {
  TCell Cell;
  // Selects the expected message, since integer and real cells report a failed conversion
  // differently.
  bool Integer;
  bool CurveLengthStored;  // the cell comes after (3,9)
};

std::ostream& operator<<(std::ostream& out, const TBadCellCase& c) {
  return out << "(" << c.Cell.Column << "," << c.Cell.Row << ")";
}

class RelaxationCurveBadCell : public RelaxationCurveFailure,
                               public ::testing::WithParamInterface<TBadCellCase> {};

// The series are cleared before the first cell is read, so even a bad T leaves them empty.
// CurveLength is stored once (3,9) has converted: a bad T or EpsMax leaves 700, a bad later cell
// leaves 1000. The table is written only after all ten cells convert.
TEST_P(RelaxationCurveBadCell, StopsAtTheCellWithTheCurvesCleared) {
  const TBadCellCase& c = GetParam();
  Set(c.Cell, "x");
  EXPECT_EQ(Press(), FormatMessage(c.Integer ? Messages::NotAnInteger : Messages::NotAReal, "x"));
  EXPECT_EQ(Curve.CurveLength, c.CurveLengthStored ? 1000 : 700);
  ExpectTableUnchanged();
  ExpectSeriesSizes(0, 0, 0, 0, 0);
}

INSTANTIATE_TEST_SUITE_P(RelaxationCurve, RelaxationCurveBadCell,
                         ::testing::Values(TBadCellCase{CurveCell::T, false, false},
                                           TBadCellCase{CurveCell::EpsMax, true, false},
                                           TBadCellCase{CurveCell::EpsMin, true, true},
                                           TBadCellCase{CurveCell::Amax, false, true},
                                           TBadCellCase{CurveCell::H, true, true},
                                           TBadCellCase{CurveCell::Amin, false, true},
                                           TBadCellCase{CurveCell::Ampl, false, true},
                                           TBadCellCase{CurveCell::Shift, true, true},
                                           TBadCellCase{CurveCell::Position, true, true},
                                           TBadCellCase{CurveCell::Krut, false, true}));

// The point is this board's decimal separator, so the text would pass as a real; it fails because
// H is read as an integer.
TEST_F(RelaxationCurveFailure, ActivationEnergyWithADecimalPartDoesNotConvert) {
  Set(CurveCell::H, "40.5");
  EXPECT_EQ(Press(), "'40.5' is not a valid integer value");
  EXPECT_EQ(Curve.CurveLength, 1000);
  ExpectTableUnchanged();
}

// ---------------------------------------------------------------------------------------------
// epsmax out of the table

class RelaxationCurveNoPass : public RelaxationCurveFailure,
                              public ::testing::WithParamInterface<int> {};

// A length of zero or less is no error: it is stored as given and the series are cleared, but
// passes counting from strain 1 have nothing to do. Amax 0 would raise a division by zero if a
// pass ran.
TEST_P(RelaxationCurveNoPass, EpsmaxNotAboveZeroRunsNoPass) {
  Set(CurveCell::EpsMax, std::to_string(GetParam()));
  Set(CurveCell::Amax, "0");  // no logarithm is taken either
  EXPECT_EQ(Press(), std::nullopt);
  EXPECT_EQ(Curve.CurveLength, GetParam());
  ExpectTableUnchanged();
  ExpectSeriesSizes(0, 0, 0, 0, 0);
}

INSTANTIATE_TEST_SUITE_P(RelaxationCurve, RelaxationCurveNoPass,
                         ::testing::Values(0, -5, INT32_MIN));

// 2001 is one past the last table index, 2000. The check comes after the series are cleared but
// before the length is stored, hence empty series next to the old 700.
TEST_F(RelaxationCurveFailure, EpsmaxBeyondTheTableIsRefused) {
  Set(CurveCell::EpsMax, "2001");
  EXPECT_EQ(Press(), std::string(Messages::CurveTooLong));
  EXPECT_EQ(Curve.CurveLength, 700);
  ExpectTableUnchanged();
  ExpectSeriesSizes(0, 0, 0, 0, 0);
}

// ---------------------------------------------------------------------------------------------
// Floating-point faults

struct TFaultCase {
  const char* Name;
  TCell Cell;
  const char* Text;
  std::string_view Message;
};

std::ostream& operator<<(std::ostream& out, const TFaultCase& c) {
  return out << c.Name;
}

class RelaxationCurveFirstPointFault : public RelaxationCurveFailure,
                                       public ::testing::WithParamInterface<TFaultCase> {};

// The cells all convert, so the length is already 1000, but the fault strikes at strain 1 before
// its point is added.
TEST_P(RelaxationCurveFirstPointFault, FailsBeforeAnyPointOrEntry) {
  Set(GetParam().Cell, GetParam().Text);
  EXPECT_EQ(Press(), std::string(GetParam().Message));
  EXPECT_EQ(Curve.CurveLength, 1000);
  ExpectTableUnchanged();
  ExpectSeriesSizes(0, 0, 0, 0, 0);
}

// Equal strains make the divisor epsmin^2 - epsmax^2 zero: 1000^2 - 1000^2. A logarithm of zero
// counts as division by zero, one of a negative number as an invalid operation.
INSTANTIATE_TEST_SUITE_P(
    RelaxationCurve, RelaxationCurveFirstPointFault,
    ::testing::Values(TFaultCase{"EpsminIsEpsmax", CurveCell::EpsMin, "1000",
                                 Messages::DivisionByZero},
                      TFaultCase{"AmaxZero", CurveCell::Amax, "0", Messages::DivisionByZero},
                      TFaultCase{"AmaxNegative", CurveCell::Amax, "-1", Messages::Invalid},
                      TFaultCase{"AminZero", CurveCell::Amin, "0", Messages::DivisionByZero},
                      TFaultCase{"AminNegative", CurveCell::Amin, "-1", Messages::Invalid}),
    [](const auto& test) { return std::string(test.param.Name); });

// Each cell alone gives a different message, so the one reported shows which logarithm is taken
// first.
TEST_F(RelaxationCurveFailure, AmaxIsReadAndFailsBeforeAmin) {
  Set(CurveCell::Amax, "-1");
  Set(CurveCell::Amin, "0");
  EXPECT_EQ(Press(), std::string(Messages::Invalid));
}

TEST_F(RelaxationCurveFailure, ZeroCurveTemperatureFailsInTheEnergyPass) {
  Set(CurveCell::T, "0");
  EXPECT_EQ(Press(), std::string(Messages::DivisionByZero));
  EXPECT_EQ(Curve.CurveLength, 1000);
  // The first two series come from the curve pass, which finishes; the energy pass then divides by
  // 8.31 * T before adding a point.
  ExpectSeriesSizes(1000, 1000, 0, 0, 0);
  // The curve pass does not depend on T: its table is the default one.
  TCurveTest::Board.FillDefaults();
  TRelaxationCurve reference;
  TChart chart(ChartStyles()[0]);
  {
    TFaultScope scope;
    BuildRelaxationCurve(Board, reference, chart);
  }
  // The whole tail can be compared: this press overwrote the 700 entries of the earlier one, and
  // those above 1000 are zero in both tables.
  for (int k = 1; k <= MaxCurveLength; ++k)
    ASSERT_EQ(Curve.RelaxationTable[k], reference.RelaxationTable[k]) << k;
}

// 10^L beyond the double range: the series keep the points up to that strain, the table the
// entries before it.
TEST_F(RelaxationCurveFailure, TableEntryBeyondTheDoubleRangeOverflows) {
  // The base curve alone ends at lg 1e300 = 300, under the limit of about 308.25. The large Ampl
  // lets the anomaly's factor exceed 1 and lift the exponent past it.
  Set(CurveCell::Amax, "1e300");
  Set(CurveCell::Ampl, "10");
  EXPECT_EQ(Press(), std::string(Messages::Overflow));
  // A strain's point is added before its table entry is computed, so the series size is the strain
  // that failed. If that were 400, there would be 400 points but new entries only for 1 to 399.
  const int failed = static_cast<int>(Series(1).Size());
  // Keeps the fault strictly inside the pass, so that both loops below have entries to check.
  ASSERT_GT(failed, 1);
  ASSERT_LT(failed, 1000);
  EXPECT_EQ(Series(0).Size(), failed);
  ExpectSeriesSizes(failed, failed, 0, 0, 0);
  EXPECT_GT(Y(1, failed), std::log10(DBL_MAX));
  for (int k = 1; k < failed; ++k) {
    ASSERT_LE(Y(1, k), std::log10(DBL_MAX)) << k;
    ASSERT_NEAR(std::log10(Curve.RelaxationTable[k]), Y(1, k), 1e-9) << k;
  }
  for (int k = failed; k <= MaxCurveLength; ++k)
    ASSERT_EQ(Curve.RelaxationTable[k], TableBefore[k]) << k;
}

// exp(1000 H / (8.31 T)) beyond even the extended range.
TEST_F(RelaxationCurveFailure, ArrheniusFactorBeyondTheRangeOverflows) {
  // 1000 * H is 2e9, still within a 32-bit integer, so the fault comes from the exponential: its
  // argument is about 2.4e8, while an 80-bit extended result overflows near 11356.
  Set(CurveCell::H, "2000000");
  Set(CurveCell::T, "1");
  EXPECT_EQ(Press(), std::string(Messages::Overflow));
  ExpectSeriesSizes(1000, 1000, 0, 0, 0);
}

}  // namespace
}  // namespace necksim::testing
