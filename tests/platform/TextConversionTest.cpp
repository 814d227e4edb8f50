// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/TextConversion.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>

#include "platform/CommandError.h"
#include "support/ErrorText.h"

namespace necksim {
namespace {

using necksim::support::ErrorText;

// Pins down four conversions between text and numbers with tables of cases: TextToInteger and
// TextToReal read, FormatGeneral and FormatFixed write. Accepted texts are compared by value;
// rejected ones run inside ErrorText, whose result must equal the full message. The real
// conversions take the decimal separator as an argument, so their tables mix '.' and ',' cases.
// Texts thousands of digits long come from Repeat, and Shown shortens them in reports. A separate
// test checks that TextToReal leaves the floating point status flags clear.
std::string Repeat(char c, std::size_t count) {
  return std::string(count, c);
}

// A case's text as the failure report shows it: the long ones cut short.
std::string Shown(const std::string& text) {
  // A text of exactly 40 characters still prints whole; from 41 on, the first 40 are followed by
  // dots.
  return '"' + (text.size() <= 40 ? text : text.substr(0, 40) + "...") + '"';
}

// ---------------------------------------------------------------------------------------------
// TextToInteger

struct TIntegerCase {
  std::string text;
  std::int32_t expected;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it has to stay
// in the namespace of the case type.
std::ostream& operator<<(std::ostream& out, const TIntegerCase& c) {
  return out << Shown(c.text);
}

class IntegerAccepted : public testing::TestWithParam<TIntegerCase> {};

TEST_P(IntegerAccepted, GivesTheValue) {
  EXPECT_EQ(TextToInteger(GetParam().text), GetParam().expected);
}

// Spaces may lead but not trail, and a sign comes before the $ or 0x prefix: " -$10" is -16.
// Hexadecimal digits give a magnitude, not a bit pattern, so $80000000 (2147483648) is accepted
// with a minus as INT32_MIN and rejected without one. The range check is on the value and not on
// the digit count: 5000 zeros before 40 still give 40.
INSTANTIATE_TEST_SUITE_P(
    TextToInteger, IntegerAccepted,
    testing::Values(TIntegerCase{"40", 40}, TIntegerCase{" 40", 40}, TIntegerCase{"   40", 40},
                    TIntegerCase{"$28", 40}, TIntegerCase{"0x28", 40}, TIntegerCase{"0X1f", 31},
                    TIntegerCase{"$ff", 255}, TIntegerCase{"$FF", 255}, TIntegerCase{"0xAbC", 2748},
                    TIntegerCase{"+7", 7}, TIntegerCase{"-0", 0}, TIntegerCase{"0", 0},
                    TIntegerCase{"-12", -12}, TIntegerCase{" -$10", -16}, TIntegerCase{"+0x10", 16},
                    TIntegerCase{"2147483647", INT32_MAX}, TIntegerCase{"-2147483648", INT32_MIN},
                    TIntegerCase{"$7FFFFFFF", INT32_MAX}, TIntegerCase{"-$80000000", INT32_MIN},
                    TIntegerCase{"-0x80000000", INT32_MIN},
                    TIntegerCase{Repeat('0', 5000) + "40", 40},
                    TIntegerCase{"-$" + Repeat('0', 5000) + "80000000", INT32_MIN}));

class IntegerRejected : public testing::TestWithParam<std::string> {};

TEST_P(IntegerRejected, ThrowsTheConversionMessage) {
  const std::string& text = GetParam();
  // The message quotes the whole text, even one of 5000 digits, so nothing may be shortened on the
  // way.
  EXPECT_EQ(ErrorText([&] { TextToInteger(text); }), "'" + text + "' is not a valid integer value");
}

// The long signed and hexadecimal texts are built by appending: GCC 12 at -O3 takes the
// one-character literal put in front of a temporary ("-" + Repeat(...)) for an overlapping copy
// and warns -Wrestrict, which is a false positive.
INSTANTIATE_TEST_SUITE_P(TextToInteger, IntegerRejected,
                         testing::Values("", " ", "40 ", "4 0", "1e3", "40.5", "$", "0x", "0X",
                                         "--1", "+-1", "-", "+", "- 1", "\t40", "40\n", "$-1",
                                         "x28", "0x0x1", "$g", "0xfg", "12a", "$80000000",
                                         "0x80000000", "2147483648", "-2147483649", "-$80000001",
                                         "$100000000", Repeat('9', 5000),
                                         std::string("-").append(Repeat('9', 5000)),
                                         std::string("$").append(Repeat('F', 5000))));

TEST(TextToInteger, MessageKeepsTheTextVerbatim) {
  EXPECT_EQ(ErrorText([] { TextToInteger("1e3"); }), "'1e3' is not a valid integer value");
  // The leading space is legal and the trailing one is the error, yet both appear between the
  // quotes.
  EXPECT_EQ(ErrorText([] { TextToInteger(" 40 "); }), "' 40 ' is not a valid integer value");
}

// ---------------------------------------------------------------------------------------------
// TextToReal

struct TRealCase {
  std::string text;
  // The one character taken as the decimal mark in this case; "1,1" is 1.1 with ',' and an error
  // with '.'.
  char separator;
  double expected;
};

std::ostream& operator<<(std::ostream& out, const TRealCase& c) {
  return out << Shown(c.text) << " with '" << c.separator << "'";
}

class RealAccepted : public testing::TestWithParam<TRealCase> {};

TEST_P(RealAccepted, GivesTheNearestDouble) {
  const double value = TextToReal(GetParam().text, GetParam().separator);
  EXPECT_EQ(value, GetParam().expected);
  // -0.0 == 0.0 holds, so the comparison above can't see a lost sign; "-0" and "-1e-400" need this
  // check.
  EXPECT_EQ(std::signbit(value), std::signbit(GetParam().expected));
}

constexpr double DoubleMax = std::numeric_limits<double>::max();
// The smallest subnormal, about 4.94e-324, far below numeric_limits<double>::min().
constexpr double DoubleSmallest = std::numeric_limits<double>::denorm_min();

// Unlike the integer texts, these may end in spaces, and digits may be absent on one side of the
// separator. 9007199254740993 is 2^53 + 1, midway between two doubles, and goes to the even one,
// 2^53. The long fractions trace as follows: 6000 zeros and a 1 after the point are 10^-6001,
// which e6001 brings back to 1; 5000 zeros with e5000 leave 10^-1. An exponent of twenty nines
// with a minus sign must give zero rather than wrap around.
INSTANTIATE_TEST_SUITE_P(
    TextToReal, RealAccepted,
    testing::Values(
        TRealCase{"1.1", '.', 1.1}, TRealCase{"1,1", ',', 1.1}, TRealCase{"1e3", '.', 1000},
        TRealCase{"1E3", ',', 1000}, TRealCase{"40 ", '.', 40}, TRealCase{" 40", '.', 40},
        TRealCase{"  -40  ", ',', -40}, TRealCase{"0.01", '.', 0.01}, TRealCase{"0,01", ',', 0.01},
        TRealCase{"5.", '.', 5}, TRealCase{".5", '.', 0.5}, TRealCase{",5", ',', 0.5},
        TRealCase{"+7", '.', 7}, TRealCase{"-0", '.', -0.0}, TRealCase{"0", '.', 0.0},
        TRealCase{"-2.5E-7", '.', -2.5e-7}, TRealCase{"-2,5E-7", ',', -2.5e-7},
        TRealCase{"1e+2", '.', 100}, TRealCase{"0.1e1", '.', 1},
        TRealCase{"123.456e-2", '.', 1.23456}, TRealCase{"1.7976931348623157e308", '.', DoubleMax},
        TRealCase{"4.9406564584124654e-324", '.', DoubleSmallest},
        TRealCase{"2.2250738585072011e-308", '.', 2.2250738585072011e-308},
        // Beyond double but within the extended range toward zero: not an error.
        TRealCase{"1e-400", '.', 0.0}, TRealCase{"-1e-400", '.', -0.0},
        TRealCase{"1e-99999999999999999999", '.', 0.0},
        // Just above 2^53 + 1: narrowing an extended parse would round twice and give 2^53.
        TRealCase{"9007199254740993.0000000001", '.', 9007199254740994.0},
        TRealCase{"9007199254740993", '.', 9007199254740992.0},
        // Leading zeros do not count toward the exponent.
        TRealCase{"0." + Repeat('0', 6000) + "1e6001", '.', 1},
        TRealCase{Repeat('0', 6000) + "12.5", '.', 12.5},
        TRealCase{"1" + Repeat('0', 300), '.', 1e300},
        TRealCase{"0." + Repeat('0', 5000) + "1e5000", '.', 0.1}));

struct TRealErrorCase {
  std::string text;
  char separator;
  std::string message;
};

std::ostream& operator<<(std::ostream& out, const TRealErrorCase& c) {
  return out << Shown(c.text) << " with '" << c.separator << "'";
}

class RealRejected : public testing::TestWithParam<TRealErrorCase> {};

TEST_P(RealRejected, ThrowsTheMessage) {
  const TRealErrorCase& c = GetParam();
  EXPECT_EQ(ErrorText([&] { TextToReal(c.text, c.separator); }), c.message);
}

TRealErrorCase NotAReal(std::string text, char separator) {
  // Built before the return statement moves text away; in the other order the message would quote
  // a moved-from string.
  std::string message = "'" + text + "' is not a valid floating point value";
  return {std::move(text), separator, std::move(message)};
}

// Unlike NotAReal, the expected message doesn't quote the text.
TRealErrorCase Overflow(std::string text, char separator) {
  return {std::move(text), separator, "Floating point overflow"};
}

// A well-formed number can be too large in two ways. 1e400 and 1e4000 exceed double but fit the
// x87 extended range, which ends near 1.19e4932, and report an overflow. 1e5000 lies beyond that
// range too and gets the conversion message. Magnitude decides, not notation: a 1 with 400 zeros
// overflows like 1e400, and one with 5000 zeros is rejected like 1e5000. Spaces inside the number
// or before the exponent are errors.
INSTANTIATE_TEST_SUITE_P(
    TextToReal, RealRejected,
    testing::Values(
        NotAReal("", '.'), NotAReal(" ", '.'), NotAReal("1,1", '.'), NotAReal("1.1", ','),
        NotAReal("1.1.1", '.'), NotAReal("1,1,1", ','), NotAReal("e5", '.'), NotAReal(".", '.'),
        NotAReal(",", ','), NotAReal("1e", '.'), NotAReal("1e+", '.'), NotAReal("1e-", '.'),
        NotAReal("+", '.'), NotAReal("-.", '.'), NotAReal("--1", '.'), NotAReal("1 0", '.'),
        NotAReal("1e 5", '.'), NotAReal("1 e5", '.'), NotAReal("1e5.0", '.'), NotAReal("\t1", '.'),
        NotAReal("1\t", '.'), NotAReal("1x", '.'), NotAReal("$10", '.'), NotAReal("1e5000", '.'),
        NotAReal("-1e5000", ','), NotAReal("1e99999999999999999999", '.'),
        NotAReal("1" + Repeat('0', 5000), '.'), Overflow("1e4000", '.'), Overflow("-1e4000", '.'),
        Overflow("1e400", ','), Overflow("1.8e308", '.'), Overflow("1" + Repeat('0', 400), '.')));

TEST(TextToReal, LeavesTheStatusFlagsAsTheyWere) {
  // Flags left by earlier work in the same thread would otherwise fail the final check.
  std::feclearexcept(FE_ALL_EXCEPT);
  EXPECT_EQ(ErrorText([] { TextToReal("1e400", '.'); }), "Floating point overflow");
  EXPECT_EQ(TextToReal("1e-400", '.'), 0.0);
  EXPECT_EQ(TextToReal("0.1", '.'), 0.1);
  // The three inputs cover a value too large for double, one that vanishes to zero and one that
  // double can't hold exactly; none of them may leave a flag behind.
  EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0);
}

// ---------------------------------------------------------------------------------------------
// FormatGeneral

struct TGeneralCase {
  double value;
  char separator;
  // Significant digits, counted from the first nonzero one and not from the separator.
  int precision;
  std::string expected;
};

// The stream shows six significant digits by default, so std::nextafter(1e-5, 0.0) prints like
// 1e-5 itself in a report.
std::ostream& operator<<(std::ostream& out, const TGeneralCase& c) {
  return out << c.value << " with '" << c.separator << "' at precision " << c.precision;
}

class General : public testing::TestWithParam<TGeneralCase> {};

TEST_P(General, WritesTheRoundedValue) {
  const TGeneralCase& c = GetParam();
  EXPECT_EQ(FormatGeneral(c.value, c.separator, c.precision), c.expected);
}

TEST(FormatGeneral, DefaultsToFifteenDigits) {
  EXPECT_EQ(FormatGeneral(1.0 / 3, '.'), "0.333333333333333");
  // 1e15 has sixteen digits before the point, one more than the default precision, hence the
  // exponent.
  EXPECT_EQ(FormatGeneral(1e15, '.'), "1E15");
}

// Plain notation holds while the rounded value has no more integer digits than the precision, and
// down to 0.00001; 1e-6 takes an exponent. At precision 5, 99999.96 rounds to 100000, which has
// six digits, and becomes 1E5, while 12345.678 stays 12346. Trailing zeros go, so 1.005 at
// precision 3 is cut to 1.00 and written as 1: its double lies just below the tie. Exponents carry
// no plus sign or padding, and negative zero loses its sign.
INSTANTIATE_TEST_SUITE_P(
    FormatGeneral, General,
    testing::Values(
        TGeneralCase{1.1, '.', 15, "1.1"}, TGeneralCase{1.1, ',', 15, "1,1"},
        TGeneralCase{300, '.', 15, "300"}, TGeneralCase{0.03, '.', 15, "0.03"},
        TGeneralCase{0.03, ',', 15, "0,03"}, TGeneralCase{10000, '.', 15, "10000"},
        TGeneralCase{5, '.', 15, "5"}, TGeneralCase{0, '.', 15, "0"},
        TGeneralCase{-0.0, '.', 15, "0"}, TGeneralCase{-7, '.', 15, "-7"},
        TGeneralCase{1.5e20, '.', 15, "1.5E20"}, TGeneralCase{1.5e20, ',', 15, "1,5E20"},
        TGeneralCase{-2.5e-7, '.', 15, "-2.5E-7"}, TGeneralCase{-2.5e-7, ',', 15, "-2,5E-7"},
        TGeneralCase{1e-5, '.', 15, "0.00001"}, TGeneralCase{1e-5, ',', 15, "0,00001"},
        TGeneralCase{-1e-5, '.', 15, "-0.00001"}, TGeneralCase{1e-6, '.', 15, "1E-6"},
        TGeneralCase{0.000123, '.', 15, "0.000123"}, TGeneralCase{1e15, '.', 15, "1E15"},
        TGeneralCase{999999999999999, '.', 15, "999999999999999"},
        TGeneralCase{0.1 + 0.2, '.', 15, "0.3"},
        TGeneralCase{1.0 / 3, '.', 15, "0.333333333333333"},
        TGeneralCase{2.0 / 3, '.', 15, "0.666666666666667"},
        TGeneralCase{-2.0 / 3, ',', 15, "-0,666666666666667"},
        TGeneralCase{123456789012345678.0, '.', 15, "1.23456789012346E17"},
        TGeneralCase{123456789012345678.0, ',', 15, "1,23456789012346E17"},
        TGeneralCase{1e100, '.', 15, "1E100"},
        TGeneralCase{DoubleMax, '.', 15, "1.79769313486232E308"},
        TGeneralCase{DoubleSmallest, '.', 15, "4.94065645841247E-324"},
        // The notation follows the rounded value: both round up across a boundary.
        TGeneralCase{std::nextafter(1e-5, 0.0), '.', 15, "0.00001"},
        TGeneralCase{999999999999999.875, '.', 15, "1E15"}, TGeneralCase{99999.96, '.', 5, "1E5"},
        TGeneralCase{123456.7, '.', 5, "1.2346E5"}, TGeneralCase{123456.7, ',', 5, "1,2346E5"},
        TGeneralCase{12345.678, '.', 5, "12346"}, TGeneralCase{1234567, '.', 3, "1.23E6"},
        // Ties away from zero on the exact binary value.
        TGeneralCase{2.5, '.', 1, "3"}, TGeneralCase{-2.5, '.', 1, "-3"},
        TGeneralCase{0.125, '.', 2, "0.13"}, TGeneralCase{1.005, '.', 3, "1"},
        TGeneralCase{0.15, '.', 1, "0.1"}, TGeneralCase{0.45, '.', 1, "0.5"}));

// ---------------------------------------------------------------------------------------------
// FormatFixed

struct TFixedCase {
  double value;
  // Limits the significant digits, even where decimals asks for more.
  int precision;
  // Digits written after the separator, padded with zeros; 0 leaves out the separator as well.
  int decimals;
  char separator;
  std::string expected;
};

std::ostream& operator<<(std::ostream& out, const TFixedCase& c) {
  return out << c.value << " at precision " << c.precision << " with " << c.decimals
             << " decimals and '" << c.separator << "'";
}

class Fixed : public testing::TestWithParam<TFixedCase> {};

TEST_P(Fixed, WritesTheRoundedValue) {
  const TFixedCase& c = GetParam();
  EXPECT_EQ(FormatFixed(c.value, c.precision, c.decimals, c.separator), c.expected);
}

// Whichever limit cuts first does the rounding, and zeros fill the rest: 12345.67 at precision 5
// with 2 decimals becomes 12346, then 12346.00. The fallback to the general format looks at the
// rounded integer part, so 99999.4 stays 99999.0 while 99999.96 reaches six digits and gives 1E5.
// A minus sign goes when the result rounds to zero: -0.4 without decimals is 0, but -0.5 is a tie
// and gives -1.
INSTANTIATE_TEST_SUITE_P(
    FormatFixed, Fixed,
    testing::Values(
        TFixedCase{10419.983259868884, 7, 1, '.', "10420.0"},
        TFixedCase{10419.983259868884, 7, 1, ',', "10420,0"},
        TFixedCase{85.27616947582588, 7, 1, '.', "85.3"},
        TFixedCase{85.27616947582588, 7, 1, ',', "85,3"},
        TFixedCase{0.12439153410662973, 5, 3, '.', "0.124"},
        TFixedCase{0.12439153410662973, 5, 3, ',', "0,124"},
        TFixedCase{1040.3767983037849, 5, 1, '.', "1040.4"},
        TFixedCase{1039.3965725988776, 5, 1, '.', "1039.4"}, TFixedCase{367, 5, 0, '.', "367"},
        TFixedCase{367, 5, 0, ',', "367"}, TFixedCase{0, 5, 0, '.', "0"},
        TFixedCase{0, 5, 2, ',', "0,00"}, TFixedCase{0.12101336234410735, 4, 2, '.', "0.12"},
        TFixedCase{10860.360896060265, 6, 0, '.', "10860"},
        TFixedCase{88.18923268338533, 5, 1, '.', "88.2"},
        TFixedCase{0.0736610150385481, 4, 2, '.', "0.07"},
        TFixedCase{0.0736610150385481, 4, 2, ',', "0,07"}, TFixedCase{-0.0001, 5, 1, '.', "0.0"},
        TFixedCase{-0.0, 5, 1, '.', "0.0"}, TFixedCase{-0.4, 5, 0, '.', "0"},
        TFixedCase{-1.25, 5, 1, '.', "-1.3"}, TFixedCase{-1.25, 5, 1, ',', "-1,3"},
        TFixedCase{2.5, 5, 0, '.', "3"}, TFixedCase{0.5, 5, 0, '.', "1"},
        TFixedCase{-0.5, 5, 0, '.', "-1"}, TFixedCase{9.96, 5, 1, '.', "10.0"},
        TFixedCase{12345.67, 5, 2, '.', "12346.00"}, TFixedCase{12345.67, 5, 2, ',', "12346,00"},
        TFixedCase{99999.4, 5, 1, '.', "99999.0"}, TFixedCase{0.000123456, 5, 3, '.', "0.000"},
        TFixedCase{0.000123456, 5, 3, ',', "0,000"}, TFixedCase{0.0005, 5, 3, '.', "0.001"},
        TFixedCase{0.0004, 5, 3, '.', "0.000"},
        // Ties away from zero on the exact binary value: 0.15 and 1.005 lie below the tie.
        TFixedCase{0.15, 5, 1, '.', "0.1"}, TFixedCase{1.005, 5, 2, '.', "1.00"},
        TFixedCase{0.125, 5, 2, '.', "0.13"},
        // An integer part longer than the precision falls back to the general format.
        TFixedCase{99999.96, 5, 1, '.', "1E5"}, TFixedCase{123456.7, 5, 1, '.', "1.2346E5"},
        TFixedCase{123456.7, 5, 1, ',', "1,2346E5"}, TFixedCase{12345678, 7, 1, '.', "1.234568E7"},
        TFixedCase{12345678, 7, 1, ',', "1,234568E7"},
        TFixedCase{-12345678, 7, 0, '.', "-1.234568E7"}));

}  // namespace
}  // namespace necksim
