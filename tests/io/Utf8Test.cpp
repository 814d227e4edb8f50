// SPDX-License-Identifier: GPL-3.0-or-later
// Ill-formed UTF-8 in texts bound for JSON: each maximal subpart becomes one U+FFFD.

#include <gtest/gtest.h>

#include "io/JsonWriter.h"
#include "io/Utf8.h"

namespace necksim {
namespace {

struct TUtf8Case {
  std::string In, Out;
};

class TValidUtf8Test : public ::testing::TestWithParam<TUtf8Case> {};

TEST_P(TValidUtf8Test, ReplacesIllFormedSequences) {
  EXPECT_EQ(ValidUtf8(GetParam().In), GetParam().Out);
  EXPECT_EQ(IsValidUtf8(GetParam().In), GetParam().In == GetParam().Out);
}

const std::string R = "\xEF\xBF\xBD";
INSTANTIATE_TEST_SUITE_P(
    Table, TValidUtf8Test,
    ::testing::Values(TUtf8Case{"", ""}, TUtf8Case{"plain", "plain"},
                      TUtf8Case{"Ткривой, К µm 𝄞", "Ткривой, К µm 𝄞"},
                      TUtf8Case{"a\xFF"
                                "b",
                                "a" + R + "b"},
                      TUtf8Case{"\xC3(", R + "("},                   // lead without continuation
                      TUtf8Case{"\xE2\x82", R},                      // truncated at the end
                      TUtf8Case{"\xC0\xAF", R + R},                  // overlong
                      TUtf8Case{"\xED\xA0\x80", R + R + R},          // a surrogate
                      TUtf8Case{"\xF4\x90\x80\x80", R + R + R + R},  // above U+10FFFF
                      TUtf8Case{"\xF0\x9F\x98", R}));

TEST(TJsonQuotedTest, EscapesAndRepairs) {
  EXPECT_EQ(JsonQuoted("a\"b\\c\n\x01"), "\"a\\\"b\\\\c\\n\\u0001\"");
  EXPECT_EQ(JsonQuoted("x\xFFy"), "\"x" + R + "y\"");
}

}  // namespace
}  // namespace necksim
