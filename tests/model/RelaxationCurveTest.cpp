// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>

#include "CurveFixture.h"

namespace necksim::testing {
namespace {

using RelaxationCurve = TCurveTest;

// Comparing bit patterns is stricter than ==, which takes 0.0 and -0.0 as equal.
std::uint64_t Bits(double value) {
  return std::bit_cast<std::uint64_t>(value);
}

// 1000 / T - 1000 / T' for T' = T + T / 30.
double InverseStep(double T) {
  // For T = 300, T' is 310 and the result 3.3333 - 3.2258 = 0.1075.
  return 1000 / T - 1000 / (T + T / 30);
}

// ---------------------------------------------------------------------------------------------
// The default board

TEST_F(RelaxationCurve, EverySeriesHasOnePointPerStrainInAscendingX) {
  ASSERT_EQ(Press(), std::nullopt);
  EXPECT_EQ(Curve.CurveLength, 1000);
  for (int index = 0; index < 5; ++index) {
    ASSERT_EQ(Series(index).Size(), 1000) << "series " << index;
    for (int eps = 1; eps <= 1000; ++eps)
      ASSERT_EQ(Series(index).At(eps - 1).X, eps) << "series " << index;
  }
  // The command fills series 0 to 4 and leaves this one alone.
  EXPECT_TRUE(Series(5).Empty());
}

TEST_F(RelaxationCurve, BaseCurveIsClampedThenPassesThroughBothPoints) {
  ASSERT_EQ(Press(), std::nullopt);
  // Unclamped, the formula gives about -3.37 at strain 6 and -2.88 at 7, so the clamp ends between
  // them. The clamped value is assigned, not computed per strain, hence the exact comparison.
  for (int eps = 1; eps <= 6; ++eps) EXPECT_EQ(Y(0, eps), -3.0) << eps;  // lgAmin - 1
  EXPECT_GT(Y(0, 7), -3.0);
  EXPECT_NEAR(Y(0, 10), -2.0, 1e-12);
  EXPECT_NEAR(Y(0, 1000), std::log10(3000.0), 1e-12);
  EXPECT_NEAR(Y(0, 1000), 3.4771, 5e-5);
}

TEST_F(RelaxationCurve, AnomalousCurveMeetsTheBaseCurveWhereTheSineVanishes) {
  ASSERT_EQ(Press(), std::nullopt);
  // The sine's argument is zero here, so the base value is multiplied by exactly 1 and equal bits
  // can be demanded.
  EXPECT_EQ(Bits(Y(1, 290)), Bits(Y(0, 290)));  // Position + Shift
  EXPECT_NEAR(Y(1, 290), 0.9441, 5e-5);
  int lowest = 1, highest = 1;
  for (int eps = 1; eps <= 1000; ++eps) {
    if (Y(1, eps) < Y(1, lowest)) lowest = eps;
    if (Y(1, eps) > Y(1, highest)) highest = eps;
  }
  // The minimum lies below the clamp of -3 because the anomaly is applied after clamping.
  EXPECT_EQ(lowest, 6);
  EXPECT_NEAR(Y(1, lowest), -3.108, 5e-4);
  EXPECT_NEAR(Y(1, highest), 3.4771, 5e-5);
}

TEST_F(RelaxationCurve, TableHoldsTenToTheAnomalousCurve) {
  ASSERT_EQ(Press(), std::nullopt);
  EXPECT_NEAR(Curve.RelaxationTable[1], 0.00081951, 5e-9);
  EXPECT_NEAR(Curve.RelaxationTable[1000], 2999.91, 5e-3);
  for (int eps = 1; eps <= 1000; ++eps)
    ASSERT_NEAR(std::log10(Curve.RelaxationTable[eps]), Y(1, eps), 1e-12) << eps;
  // Strains start at 1, so entry 0 is never written.
  EXPECT_EQ(Curve.RelaxationTable[0], 0.0);
  for (int k = 1001; k <= MaxCurveLength; ++k) ASSERT_EQ(Curve.RelaxationTable[k], 0.0) << k;
}

TEST_F(RelaxationCurve, ConstantStrainEnergyIsAFlatLineAtHOver20) {
  ASSERT_EQ(Press(), std::nullopt);
  // Both rates are taken at the same strain, so the table entry cancels and the energy comes back
  // as H itself: 0.05 * 40 = 2.
  for (int eps = 1; eps <= 1000; ++eps) ASSERT_NEAR(Y(2, eps), 2.0, 1e-9) << eps;
}

TEST_F(RelaxationCurve, MatchedRateEnergies) {
  ASSERT_EQ(Press(), std::nullopt);
  // Strain 1 is matched by strain 1, so both logarithms are ln 1 = 0; series 3 is drawn with 1
  // added.
  EXPECT_EQ(Y(3, 1), 1.0);
  EXPECT_EQ(Y(4, 1), 0.0);
  // Series 4 is 0.05 * 8.31 ln(e / t) / (1000/T - 1000/T'): recover t from it.
  const int strains[] = {100, 500, 1000};
  const int matched[] = {82, 467, 944};
  for (int i = 0; i < 3; ++i) {
    const int e = strains[i];
    // The factor 20 undoes the 0.05. For e = 100, 20 * 0.767 * 0.1075 / 8.31 is about 0.198, and
    // 100 / exp(0.198) is about 82.
    const double t = e / std::exp(20 * Y(4, e) * InverseStep(300) / 8.31);
    EXPECT_NEAR(t, matched[i], 1e-6) << "e " << e;
  }
  // The match is the first whole strain whose rate is not below the target, so the energy cannot
  // exceed H = 40. That sets the ceiling 0.05 * 40 + 1 = 3, and overshooting the target puts
  // values slightly under it.
  for (int e = 50; e <= 1000; ++e) {
    EXPECT_GE(Y(3, e), 2.81) << e;
    EXPECT_LE(Y(3, e), 3.0) << e;
  }
  EXPECT_NEAR(Y(4, 100), 0.767, 5e-4);
  EXPECT_NEAR(Y(4, 1000), 0.223, 5e-4);
}

// ---------------------------------------------------------------------------------------------
// Other boards

TEST_F(RelaxationCurve, ZeroEpsminGivesAStraightLine) {
  Set(CurveCell::EpsMin, "0");
  ASSERT_EQ(Press(), std::nullopt);
  // The formula's second term has epsmin as a factor and drops out, leaving eps / epsmax * lg
  // Amax.
  for (int eps = 1; eps <= 1000; ++eps)
    ASSERT_NEAR(Y(0, eps), eps / 1000.0 * std::log10(3000.0), 1e-12) << eps;
}

TEST_F(RelaxationCurve, ZeroEpsminLineIsClampedAtLgAminMinusOne) {
  Set(CurveCell::EpsMin, "0");
  Set(CurveCell::Amax, "0.001");  // the line falls to -3
  Set(CurveCell::Amin, "1");      // clamp at -1
  ASSERT_EQ(Press(), std::nullopt);
  for (int eps = 1; eps <= 1000; ++eps)
    ASSERT_NEAR(Y(0, eps), std::fmax(-3.0 * eps / 1000, -1.0), 1e-12) << eps;
  // The line gives -1.002 at 334, which is clamped, and -0.999 at 333, which is not.
  EXPECT_EQ(Y(0, 334), -1.0);
  EXPECT_GT(Y(0, 333), -1.0);
}

class RelaxationCurveWithoutAnomaly : public TCurveTest,
                                      public ::testing::WithParamInterface<TCell> {};

// Zero Ampl removes the anomaly's amplitude and zero Krut its sine; either way the base value is
// multiplied by exactly 1.
TEST_P(RelaxationCurveWithoutAnomaly, AnomalousCurveIsTheBaseCurve) {
  Set(GetParam(), "0");
  ASSERT_EQ(Press(), std::nullopt);
  for (int eps = 1; eps <= 1000; ++eps) ASSERT_EQ(Bits(Y(1, eps)), Bits(Y(0, eps))) << eps;
}

INSTANTIATE_TEST_SUITE_P(RelaxationCurve, RelaxationCurveWithoutAnomaly,
                         ::testing::Values(CurveCell::Ampl, CurveCell::Krut));

TEST_F(RelaxationCurve, ZeroActivationEnergyGivesZeroEnergies) {
  Set(CurveCell::H, "0");
  ASSERT_EQ(Press(), std::nullopt);
  // With H = 0 the temperature has no effect, the two rates are equal and their logarithm is zero.
  // ASSERT_EQ also accepts -0.0.
  for (int eps = 1; eps <= 1000; ++eps) ASSERT_EQ(Y(2, eps), 0.0) << eps;
  ASSERT_EQ(Series(3).Size(), 1000);
}

TEST_F(RelaxationCurve, AShorterCurveLeavesTheTailOfTheLongerOne) {
  ASSERT_EQ(Press(), std::nullopt);
  const TTable first = Curve.RelaxationTable;
  Set(CurveCell::EpsMax, "500");
  ASSERT_EQ(Press(), std::nullopt);
  EXPECT_EQ(Curve.CurveLength, 500);
  EXPECT_EQ(Series(1).Size(), 500);
  EXPECT_NE(Curve.RelaxationTable[250], first[250]);  // the curve through epsmax 500 differs
  // A press writes only entries 1 to epsmax, so a reader must stop at CurveLength: beyond it lie
  // values of an older curve.
  for (int k = 501; k <= 1000; ++k) ASSERT_EQ(Curve.RelaxationTable[k], first[k]) << k;
  for (int k = 1001; k <= MaxCurveLength; ++k) ASSERT_EQ(Curve.RelaxationTable[k], 0.0) << k;
}

TEST_F(RelaxationCurve, LongestCurveFillsTheWholeTable) {
  Set(CurveCell::EpsMax, "2000");
  ASSERT_EQ(Press(), std::nullopt);
  EXPECT_EQ(Curve.CurveLength, 2000);
  // 2000 is the largest length accepted, so this pass writes the last entry of the table.
  for (int k = 1; k <= MaxCurveLength; ++k) {
    ASSERT_GT(Curve.RelaxationTable[k], 0.0) << k;
    ASSERT_TRUE(std::isfinite(Curve.RelaxationTable[k])) << k;
  }
  for (int index = 0; index < 5; ++index) EXPECT_EQ(Series(index).Size(), 2000) << index;
  EXPECT_NEAR(Y(0, 2000), std::log10(3000.0), 1e-12);
}

TEST_F(RelaxationCurve, APressClearsTheCurvesOfTheLastOne) {
  ASSERT_EQ(Press(), std::nullopt);
  Chart1.AddPoint(5, 1, 1);  // not one of the command's series
  // Without clearing, the second press would leave 2000 points in each of its series; the single
  // point in series 5 must survive.
  ASSERT_EQ(Press(), std::nullopt);
  for (int index = 0; index < 5; ++index) EXPECT_EQ(Series(index).Size(), 1000) << index;
  EXPECT_EQ(Series(5).Size(), 1);
}

}  // namespace
}  // namespace necksim::testing
