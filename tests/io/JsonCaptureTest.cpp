// SPDX-License-Identifier: GPL-3.0-or-later
// The streaming reader keeps only the top-level fields asked for.

#include <gtest/gtest.h>

#include <sstream>

#include "io/JsonCapture.h"
#include "io/ParameterFile.h"

namespace necksim {
namespace {

using nlohmann::json;

// Checks, on small literal inputs, the streaming capture of top-level JSON fields and two helpers
// for parameter files: the suggestion of a near parameter name and the change of decimal separator
// in a cell's text.
TEST(TJsonCaptureTest, KeepsOnlyTheFieldsAskedFor) {
  std::istringstream in(
      R"({"a": 1, "skip": {"deep": [1, 2, {"x": [3]}]}, "b": {"c": [1, {"d": null}], "e": "f"},
          "s": "t", "more": [[1.5, 2], [3, 4]]})");
  const TCapturedObject object =
      CaptureTopLevel(in, [](const std::string& key) { return key != "skip" && key != "more"; });
  EXPECT_EQ(object.Fields.size(), 3u);
  EXPECT_EQ(object.Fields.at("a"), 1);
  EXPECT_EQ(object.Fields.at("b"), json::parse(R"({"c": [1, {"d": null}], "e": "f"})"));
  EXPECT_EQ(object.Fields.at("s"), "t");
  // Keys also holds the names the filter turned down, so a skipped field is still known to have
  // been present.
  EXPECT_EQ(object.Keys, (std::set<std::string>{"a", "skip", "b", "s", "more"}));
}

TEST(TJsonCaptureTest, ErrorsAreOneLine) {
  // Empty input, an unclosed object, top levels that are not objects, a missing value and a second
  // document after the first must each throw.
  for (const char* text : {"", "{", "[1]", "3", "{\"a\": }", "{} {}"}) {
    std::istringstream in(text);
    try {
      CaptureTopLevel(in, [](const std::string&) { return true; });
      ADD_FAILURE() << text;
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(std::string(error.what()).find('\n'), std::string::npos) << error.what();
    }
  }
}

TEST(TNearestParameterNameTest, CaseCountsLessThanALetter) {
  EXPECT_EQ(NearestParameterName("EPSMIN"), "epsmin");
  EXPECT_EQ(NearestParameterName("amax"), "Amax");
  // Three inserted letters, "ing", still lead to a suggestion; the two cases above differ in case
  // alone.
  EXPECT_EQ(NearestParameterName("LoadRate"), "LoadingRate");
  EXPECT_EQ(NearestParameterName("CycleLimits"), "CycleLimit");
}

TEST(TConvertSeparatorTest, OnlyRealCellsThatReadAsNumbers) {
  const TCellAddress rate{1, 3}, count{4, 1}, caption{1, 2};
  EXPECT_EQ(ConvertSeparator(rate, "1.5", '.', ','), "1,5");
  EXPECT_EQ(ConvertSeparator(rate, "1,5", ',', '.'), "1.5");
  // With '.' as the source separator "1,5" is not a number, so it comes back unchanged, as "1.2.3"
  // does below.
  EXPECT_EQ(ConvertSeparator(rate, "1,5", '.', ','), "1,5");
  EXPECT_EQ(ConvertSeparator(rate, "1.5", '.', '.'), "1.5");
  EXPECT_EQ(ConvertSeparator(rate, "1.2.3", '.', ','), "1.2.3");
  // Here the text does read as a number, and the cell's address alone keeps it from being
  // converted.
  EXPECT_EQ(ConvertSeparator(count, "1.5", '.', ','), "1.5");
  EXPECT_EQ(ConvertSeparator(caption, "1.5", '.', ','), "1.5");
}

}  // namespace
}  // namespace necksim
