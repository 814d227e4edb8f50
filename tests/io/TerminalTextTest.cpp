// SPDX-License-Identifier: GPL-3.0-or-later
// User text escaped for the terminal.

#include "io/TerminalText.h"

#include <gtest/gtest.h>

namespace necksim {
namespace {

struct TEscapeCase {
  const char* Name;
  std::string Text;
  std::string Escaped;
};

// GoogleTest prints a parameter through this operator; the name alone keeps the raw control bytes
// out of the log.
std::ostream& operator<<(std::ostream& out, const TEscapeCase& c) {
  return out << c.Name;
}

class TEscapeTest : public ::testing::TestWithParam<TEscapeCase> {};

TEST_P(TEscapeTest, Escaped) {
  EXPECT_EQ(EscapeControls(GetParam().Text), GetParam().Escaped);
}

// U+0080 to U+009F are controls encoded as C2 80 to C2 9F, so C2 A0, just past them, is kept. The
// Nul row needs its explicit length, or the string would end at the zero byte. A backslash is not
// doubled, so escaped text cannot be turned back unambiguously.
INSTANTIATE_TEST_SUITE_P(
    Table, TEscapeTest,
    ::testing::Values(TEscapeCase{"Plain", "'x' is not a valid floating point value.",
                                  "'x' is not a valid floating point value."},
                      TEscapeCase{"Cyrillic", "Расчёт прерван", "Расчёт прерван"},
                      TEscapeCase{"Escape", "x\x1B[31mred", "x\\x1B[31mred"},
                      TEscapeCase{"NewlineTabReturn", "a\nb\tc\r", "a\\x0Ab\\x09c\\x0D"},
                      TEscapeCase{"Nul", std::string("a\0b", 3), "a\\x00b"},
                      TEscapeCase{"Delete", "a\x7F", "a\\x7F"},
                      TEscapeCase{"NextLine", "a\xC2\x85z", "a\\u0085z"},
                      TEscapeCase{"Csi", "\xC2\x9B", "\\u009B"},
                      TEscapeCase{"C1First", "\xC2\x80", "\\u0080"},
                      TEscapeCase{"NoBreakSpaceKept", "\xC2\xA0", "\xC2\xA0"},
                      TEscapeCase{"BackslashKept", "C:\\x\\", "C:\\x\\"},
                      TEscapeCase{"InvalidBytes", "\xFF\xFE", "\\xFF\\xFE"},
                      TEscapeCase{"LoneLeadThenAscii", "\xD0z", "\\xD0z"}));

struct TQuoteCase {
  const char* Name;
  std::string Text;
  std::string Quoted;
};

std::ostream& operator<<(std::ostream& out, const TQuoteCase& c) {
  return out << c.Name;
}

class TQuoteTest : public ::testing::TestWithParam<TQuoteCase> {};

TEST_P(TQuoteTest, QuotedInPartWithTheWholeLength) {
  EXPECT_EQ(QuoteText(GetParam().Text), GetParam().Quoted);
  // BoundedText is the same without the quotes, the length right after the cut.
  std::string bounded = GetParam().Quoted.substr(1);
  // The opening quote is already gone, so the last quote is the closing one: "abc'" becomes "abc".
  bounded.erase(bounded.rfind('\''), 1);
  EXPECT_EQ(BoundedText(GetParam().Text), bounded);
}

const std::string Ellipsis = "\xE2\x80\xA6";

INSTANTIATE_TEST_SUITE_P(
    Table, TQuoteTest,
    ::testing::Values(
        TQuoteCase{"Short", "abc", "'abc'"},
        TQuoteCase{"AtTheLimit", std::string(MaxQuotedBytes, '1'),
                   "'" + std::string(MaxQuotedBytes, '1') + "'"},
        TQuoteCase{"OnePastTheLimit", std::string(MaxQuotedBytes + 1, '1'),
                   "'" + std::string(MaxQuotedBytes, '1') + Ellipsis + "' (201 characters)"},
        TQuoteCase{"Megabyte", std::string(1000000, '7'),
                   "'" + std::string(MaxQuotedBytes, '7') + Ellipsis + "' (1000000 characters)"},
        // 150 two-byte letters: the cut falls between two, never inside one.
        TQuoteCase{"CutAtACharacter",
                   "x" +
                       [] {
                         std::string text;
                         for (int i = 0; i < 150; ++i) text += "ж";
                         return text;
                       }(),
                   "'x" +
                       [] {
                         std::string text;
                         // With a limit of 200 bytes, x and 99 letters take 1 + 2 * 99 = 199; one
                         // more letter would need 201.
                         for (int i = 0; i < 99; ++i) text += "ж";
                         return text;
                       }() +
                       Ellipsis + "' (151 characters)"},
        TQuoteCase{"NulEscaped", std::string("Load\0x", 6), "'Load\\x00x'"},
        TQuoteCase{"ControlsEscapedAfterTheCut",
                   std::string(MaxQuotedBytes, '\x1B') + "z", "'" + [] {
                     std::string text;
                     // The limit counts source bytes, not output: 200 escape bytes grow to 800
                     // characters before the ellipsis.
                     for (std::size_t i = 0; i < MaxQuotedBytes; ++i) text += "\\x1B";
                     return text;
                   }() + Ellipsis + "' (201 characters)"}));

}  // namespace
}  // namespace necksim
