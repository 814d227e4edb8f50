// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Arithmetic.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "platform/CommandError.h"
#include "support/ErrorText.h"

namespace necksim {
namespace {

using necksim::support::ErrorText;

// TPriorityCase keeps pointers to these strings, so they must outlive the registered test
// parameters.
const std::string DivisionByZero(Messages::DivisionByZero);
const std::string Overflow(Messages::Overflow);
const std::string Invalid(Messages::Invalid);
// The flags that count as faults. Underflow and inexact are left out because ordinary rounding
// raises them all the time.
constexpr int FaultFlags = FE_DIVBYZERO | FE_OVERFLOW | FE_INVALID;

// Operands the compiler cannot fold, so the faults happen at run time.
volatile Real Zero = 0.0L;
volatile Real One = 1.0L;
// 1e4000 is far beyond double but fits the extended format, whose limit is about 1.2e4932. Its
// square does not fit.
volatile Real Huge = 1e4000L;

// Every test starts and ends with clear flags, as a command does.
class Arithmetic : public testing::Test {
 protected:
  void SetUp() override { ClearFaults(); }
  void TearDown() override { ClearFaults(); }
};

// ---------------------------------------------------------------------------------------------
// Faults raised by real arithmetic

TEST_F(Arithmetic, DivisionByZeroIsReportedAtTheCheck) {
  TFaultScope scope;
  // The division itself does not throw: it yields an infinity and raises a flag. The error appears
  // only when Checked looks at the flags.
  const Real quotient = One / Zero;
  EXPECT_EQ(ErrorText([&] { Checked(quotient); }), DivisionByZero);
}

TEST_F(Arithmetic, LogarithmOfZeroIsADivisionByZero) {
  TFaultScope scope;
  // logl has a pole at zero, which the maths library signals with the divide-by-zero flag, not the
  // invalid one.
  EXPECT_EQ(ErrorText([&] { Store(logl(Zero)); }), DivisionByZero);
}

TEST_F(Arithmetic, ExtendedOverflowIsReported) {
  TFaultScope scope;
  const Real product = Huge * Huge;  // beyond even the extended range
  EXPECT_EQ(ErrorText([&] { Checked(product); }), Overflow);
}

TEST_F(Arithmetic, StoringAnExtendedValueBeyondTheDoubleRangeIsAnOverflow) {
  TFaultScope scope;
  // 1e400 is an ordinary extended value: only its rounding to double overflows.
  EXPECT_EQ(ErrorText([&] { Checked(1e400L * One); }), "<no error>");
  EXPECT_EQ(ErrorText([&] { Store(1e400L * One); }), Overflow);
  EXPECT_EQ(ErrorText([&] { Store(-1e400L * One); }), Overflow);
}

TEST_F(Arithmetic, StoreOverflowsOnlyWhenTheValueRoundsBeyondTheLargestDouble) {
  TFaultScope scope;
  const Real largest = std::numeric_limits<double>::max();
  // The value that rounding would reach next is 2^1024, one ulp above the largest double, and the
  // midpoint is half an ulp up. A quarter ulp therefore rounds back to the maximum, while three
  // quarters rounds away and overflows.
  const Real ulp = 0x1p971L;  // spacing of the doubles at the top of the range
  EXPECT_EQ(Store(largest + ulp / 4 * One), std::numeric_limits<double>::max());
  EXPECT_EQ(ErrorText([&] { Store(largest + ulp * 3 / 4 * One); }), Overflow);
}

TEST_F(Arithmetic, InvalidOperationsAreReported) {
  TFaultScope scope;
  EXPECT_EQ(ErrorText([&] { Checked(Zero / Zero); }), Invalid);
  EXPECT_EQ(ErrorText([&] { Store(sqrtl(-One)); }), Invalid);
  EXPECT_EQ(ErrorText([&] { Store(logl(-One)); }), Invalid);
}

// 1e-400 is below the smallest double and quietly becomes 0, and 1 / 3 is inexact. Neither may
// stop a calculation, nor may the two flags when raised directly.
TEST_F(Arithmetic, UnderflowAndInexactAreNotFaults) {
  TFaultScope scope;
  EXPECT_EQ(Store(1e-400L * One), 0.0);
  EXPECT_EQ(Store(One / 3), 1.0 / 3.0);
  std::feraiseexcept(FE_UNDERFLOW | FE_INEXACT);
  EXPECT_NO_THROW(CheckFaults());
}

TEST_F(Arithmetic, StoreRoundsToTheNearestDouble) {
  TFaultScope scope;
  // 1 + 2^-53 + 2^-63 lies just above the midpoint between 1 and the next double.
  const Real justAboveHalf = One + 0x1p-53L + 0x1p-63L;
  EXPECT_EQ(Store(justAboveHalf), 1.0 + 0x1p-52);
  EXPECT_EQ(Store(One + 0x1p-53L), 1.0);  // a tie goes to the even mantissa
  // Checked only tests the flags and keeps the extended precision; narrowing to double is the work
  // of Store.
  EXPECT_EQ(Checked(justAboveHalf), justAboveHalf);
}

TEST_F(Arithmetic, CheckIsQuietWithClearFlags) {
  TFaultScope scope;
  EXPECT_NO_THROW(CheckFaults());
  EXPECT_EQ(Store(2.5L), 2.5);
}

// ---------------------------------------------------------------------------------------------
// Priority and lifetime of the flags

struct TPriorityCase {
  int Flags;
  const std::string* Message;
};

// A parameterised test needs its own fixture, so the clearing of flags is repeated here to keep
// them from leaking into later tests.
class FaultPriority : public testing::TestWithParam<TPriorityCase> {
 protected:
  void TearDown() override { ClearFaults(); }
};

TEST_P(FaultPriority, FirstRaisedFlagInOrderWins) {
  TFaultScope scope;
  // Raises several flags at once. Since flags record no order of events, the reported fault
  // follows a fixed ranking: division by zero, then overflow, then invalid.
  std::feraiseexcept(GetParam().Flags);
  EXPECT_EQ(ErrorText([] { CheckFaults(); }), *GetParam().Message);
}

INSTANTIATE_TEST_SUITE_P(
    Arithmetic, FaultPriority,
    testing::Values(TPriorityCase{FE_DIVBYZERO, &DivisionByZero},
                    TPriorityCase{FE_OVERFLOW, &Overflow}, TPriorityCase{FE_INVALID, &Invalid},
                    TPriorityCase{FE_DIVBYZERO | FE_OVERFLOW, &DivisionByZero},
                    TPriorityCase{FE_DIVBYZERO | FE_INVALID, &DivisionByZero},
                    TPriorityCase{FE_OVERFLOW | FE_INVALID, &Overflow},
                    TPriorityCase{FE_DIVBYZERO | FE_OVERFLOW | FE_INVALID, &DivisionByZero},
                    TPriorityCase{FE_OVERFLOW | FE_INEXACT | FE_UNDERFLOW, &Overflow}));

TEST_F(Arithmetic, ClearedFlagsThrowNothing) {
  std::feraiseexcept(FaultFlags);
  ClearFaults();
  EXPECT_NO_THROW(CheckFaults());
  EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0);
}

TEST_F(Arithmetic, FaultScopeClearsOnEntryAndOnExit) {
  // Raised before the scope opens, to show that a stale flag is not blamed on the code inside it.
  std::feraiseexcept(FE_DIVBYZERO);
  {
    TFaultScope scope;
    EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0);
    std::feraiseexcept(FE_OVERFLOW);
  }
  EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0);
}

// Throwing also clears the flags, so a caller that catches the error can go on calculating without
// the same fault being reported again.
TEST_F(Arithmetic, AReportedFaultDoesNotLingerIntoTheNextCheck) {
  TFaultScope scope;
  std::feraiseexcept(FE_INVALID);
  EXPECT_EQ(ErrorText([] { CheckFaults(); }), Invalid);
  EXPECT_NO_THROW(CheckFaults());
}

// On leaving the block the flags return to what they were when saved was built: overflow comes
// back although it was cleared inside, and the two flags raised inside disappear. The restored
// overflow still counts as pending and is thrown by the next check.
TEST_F(Arithmetic, SavedFaultsRestoreRaisedFlags) {
  std::feraiseexcept(FE_OVERFLOW);
  {
    TSavedFaults saved;
    ClearFaults();
    std::feraiseexcept(FE_DIVBYZERO | FE_INVALID);
  }
  EXPECT_EQ(std::fetestexcept(FaultFlags), FE_OVERFLOW);
  EXPECT_EQ(ErrorText([] { CheckFaults(); }), Overflow);
}

TEST_F(Arithmetic, SavedFaultsDropFlagsRaisedInside) {
  {
    TSavedFaults saved;
    // The volatile result forces the division to be carried out, so a real fault is raised inside
    // the block.
    volatile Real quotient = One / Zero;
    (void)quotient;
    std::feraiseexcept(FE_INVALID | FE_OVERFLOW);
  }
  EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0);
  EXPECT_NO_THROW(CheckFaults());
}

// ---------------------------------------------------------------------------------------------
// Real to integer

struct TRoundCase {
  Real Value;
  // 64 bits wide so that one table serves both the 32-bit and the 64-bit conversions.
  std::int64_t Expected;
};

class RoundHalfEvenCase : public testing::TestWithParam<TRoundCase> {};

TEST_P(RoundHalfEvenCase, GivesTheNearestWithHalvesToEven) {
  TFaultScope scope;
  EXPECT_EQ(RoundHalfEven(GetParam().Value), GetParam().Expected);
  EXPECT_EQ(RoundHalfEven64(GetParam().Value), GetParam().Expected);
}

// The last two cases lie outside the 32-bit range as reals but round into it: 2147483647.4 goes
// down, and -2147483648.5 is a tie that goes to the even -2147483648. The range check must
// therefore apply to the rounded value.
INSTANTIATE_TEST_SUITE_P(Arithmetic, RoundHalfEvenCase,
                         testing::Values(TRoundCase{12.5L, 12}, TRoundCase{13.5L, 14},
                                         TRoundCase{-2.5L, -2}, TRoundCase{-3.5L, -4},
                                         TRoundCase{0.5L, 0}, TRoundCase{1.5L, 2},
                                         TRoundCase{-0.5L, 0}, TRoundCase{2.4999999L, 2},
                                         TRoundCase{2.5000001L, 3}, TRoundCase{-7.6L, -8},
                                         TRoundCase{0.0L, 0}, TRoundCase{2147483647.4L, INT32_MAX},
                                         TRoundCase{-2147483648.5L, INT32_MIN}));

class TruncateCase : public testing::TestWithParam<TRoundCase> {};

TEST_P(TruncateCase, CutsTowardsZero) {
  TFaultScope scope;
  EXPECT_EQ(Truncate32(GetParam().Value), GetParam().Expected);
  EXPECT_EQ(Truncate64(GetParam().Value), GetParam().Expected);
}

// 400 / 150 is the bar width of a 440-pixel picture with 150 sections. The limits reach further
// than for rounding, because 2147483647.9 is still cut to the largest 32-bit integer.
INSTANTIATE_TEST_SUITE_P(Arithmetic, TruncateCase,
                         testing::Values(TRoundCase{2.9L, 2}, TRoundCase{-2.9L, -2},
                                         TRoundCase{-0.5L, 0}, TRoundCase{0.99999L, 0},
                                         TRoundCase{400.0L / 150, 2}, TRoundCase{10.0L, 10},
                                         TRoundCase{2147483647.9L, INT32_MAX},
                                         TRoundCase{-2147483648.9L, INT32_MIN}));

TEST_F(Arithmetic, IntegerResultsOutsideTheRangeAreInvalid) {
  TFaultScope scope;
  const Real nan = Zero / Zero;
  // Without this the invalid flag from 0 / 0 would still be pending, and the first conversion
  // would fail for that reason instead of for its own argument.
  ClearFaults();  // a quiet NaN that arrives without a raised flag
  const Real infinity = std::numeric_limits<Real>::infinity();
  // 2147483647.5 is a tie whose even neighbour is 2147483648, one too large. -2147483648.51 is
  // just past its tie and rounds to -2147483649, one too small.
  for (Real value : {2147483647.5L, -2147483648.51L, 3e9L, -3e9L, nan, infinity, -infinity}) {
    EXPECT_EQ(ErrorText([&] { RoundHalfEven(value); }), Invalid) << static_cast<double>(value);
  }
  for (Real value : {2147483648.0L, -2147483649.0L, nan, infinity}) {
    EXPECT_EQ(ErrorText([&] { Truncate32(value); }), Invalid) << static_cast<double>(value);
  }
  // The 64-bit range is not symmetric: -2^63 is valid while 2^63 is not. The neighbours such as
  // 2^63 - 1 need the 64-bit significand of the extended format; a double would round that one up
  // to 2^63.
  const Real twoTo63 = 0x1p63L;
  EXPECT_EQ(ErrorText([&] { RoundHalfEven64(twoTo63); }), Invalid);
  EXPECT_EQ(ErrorText([&] { Truncate64(twoTo63); }), Invalid);
  EXPECT_EQ(ErrorText([&] { Truncate64(-twoTo63 - 2); }), Invalid);
  EXPECT_EQ(Truncate64(-twoTo63), INT64_MIN);
  EXPECT_EQ(Truncate64(twoTo63 - 1), INT64_MAX);
}

TEST_F(Arithmetic, ConversionReportsAPendingFaultOfItsOperandFirst) {
  TFaultScope scope;
  // 400 / 0 is an infinity out of range, but the division is the fault that counts.
  const Real quotient = 400 * One / Zero;
  EXPECT_EQ(ErrorText([&] { Truncate32(quotient); }), DivisionByZero);
  // Here the operand is 0 / 0, whose own fault is already Invalid, so the pending flag and the
  // conversion would give the same message.
  const Real nan = (One - One) / Zero;
  EXPECT_EQ(ErrorText([&] { RoundHalfEven(nan); }), Invalid);
}

// ---------------------------------------------------------------------------------------------
// 32-bit integer arithmetic

struct TWrapCase {
  const char* Name;
  // Plain function pointer, so that one table covers multiplication, addition and subtraction.
  std::int32_t (*Operation)(std::int32_t, std::int32_t);
  std::int32_t A, B, Expected;
};

class WrapCase : public testing::TestWithParam<TWrapCase> {};

// Results are taken modulo 2^32: 1000 * 2147484 = 2147484000 exceeds the maximum, and subtracting
// 4294967296 gives -2147483296. The built-in operators would not do, since signed overflow is
// undefined in C++.
TEST_P(WrapCase, WrapsAroundLikeTheHardware) {
  EXPECT_EQ(GetParam().Operation(GetParam().A, GetParam().B), GetParam().Expected)
      << GetParam().Name;
}

INSTANTIATE_TEST_SUITE_P(
    Arithmetic, WrapCase,
    testing::Values(TWrapCase{"1000 * 2147484", WrapMul, 1000, 2147484, -2147483296},
                    TWrapCase{"-1000 * 2147484", WrapMul, -1000, 2147484, 2147483296},
                    TWrapCase{"1000 * 2147483", WrapMul, 1000, 2147483, 2147483000},
                    TWrapCase{"65536 * 65536", WrapMul, 65536, 65536, 0},
                    TWrapCase{"46341 * 46341", WrapMul, 46341, 46341, -2147479015},
                    TWrapCase{"max + 1", WrapAdd, INT32_MAX, 1, INT32_MIN},
                    TWrapCase{"-7 + 3", WrapAdd, -7, 3, -4},
                    TWrapCase{"min - 1", WrapSub, INT32_MIN, 1, INT32_MAX},
                    TWrapCase{"100 - 1000000", WrapSub, 100, 1000000, -999900},
                    TWrapCase{"0 - min", WrapSub, 0, INT32_MIN, INT32_MIN}));

// Integer division by zero has a message of its own. Unlike real arithmetic, where 0 / 0 is
// invalid, 0 mod 0 gets the same error as 7 mod 0.
TEST(CheckedMod, ZeroDivisorIsADivisionByZero) {
  const std::string message(Messages::IntegerDivisionByZero);
  EXPECT_EQ(ErrorText([] { CheckedMod(std::int32_t{7}, std::int32_t{0}); }), message);
  EXPECT_EQ(ErrorText([] { CheckedMod(std::int64_t{7}, std::int64_t{0}); }), message);
  EXPECT_EQ(ErrorText([] { CheckedMod(std::int64_t{0}, std::int64_t{0}); }), message);
}

TEST(CheckedMod, RemainderTakesTheSignOfTheDividend) {
  EXPECT_EQ(CheckedMod(std::int32_t{7}, std::int32_t{3}), 1);
  EXPECT_EQ(CheckedMod(std::int32_t{-7}, std::int32_t{3}), -1);
  EXPECT_EQ(CheckedMod(std::int32_t{7}, std::int32_t{-3}), 1);
  EXPECT_EQ(CheckedMod(std::int64_t{1000000000000}, std::int64_t{7}), 1000000000000 % 7);
  // The quotient of the minimum and -1 does not fit the type, so the built-in remainder is
  // undefined and can trap on x86. The expected result is the mathematical remainder 0.
  EXPECT_EQ(CheckedMod(INT32_MIN, std::int32_t{-1}), 0);
  EXPECT_EQ(CheckedMod(INT64_MIN, std::int64_t{-1}), 0);
}

}  // namespace
}  // namespace necksim
