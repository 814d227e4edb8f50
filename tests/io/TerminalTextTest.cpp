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

std::ostream& operator<<(std::ostream& out, const TEscapeCase& c) {
  return out << c.Name;
}

class TEscapeTest : public ::testing::TestWithParam<TEscapeCase> {};

TEST_P(TEscapeTest, Escaped) {
  EXPECT_EQ(EscapeControls(GetParam().Text), GetParam().Escaped);
}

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

}  // namespace
}  // namespace necksim
