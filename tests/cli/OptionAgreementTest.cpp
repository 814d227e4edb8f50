// SPDX-License-Identifier: GPL-3.0-or-later
// The options the parser accepts, the options --help lists and the options the manual page
// describes are the same set: an option added to one and forgotten in another fails here.
// (docs.man_page checks the page's layout; this checks the parser against both texts.)

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/BatchOptions.h"

namespace necksim {
namespace {

// The long options named right after one of the markers: "\n  " in --help, ".TP\n.B " (or
// ".BI ", ".BR ") in the manual page, where "\-" is a minus. Scanned by hand: <regex> trips
// g++ 12's false -Wmaybe-uninitialized in the sanitizer build under warnings as errors.
std::set<std::string> LongOptions(std::string text, const std::vector<std::string>& markers) {
  for (std::size_t at = 0; (at = text.find("\\-", at)) != std::string::npos;) text.erase(at, 1);
  text.insert(0, "\n");
  std::set<std::string> names;
  for (const std::string& marker : markers)
    for (std::size_t at = 0; (at = text.find(marker, at)) != std::string::npos;) {
      at += marker.size();
      if (text.compare(at, 2, "--") != 0 || at + 2 >= text.size() || text[at + 2] < 'a' ||
          text[at + 2] > 'z')
        continue;
      std::size_t stop = at + 2;
      while (stop < text.size() && ((text[stop] >= 'a' && text[stop] <= 'z') || text[stop] == '-'))
        ++stop;
      names.insert(text.substr(at, stop - at));
    }
  return names;
}

std::set<std::string> ParserOptions() {
  std::set<std::string> names;
  for (std::string_view name : BatchOptionNames())
    if (name.rfind("--", 0) == 0) names.emplace(name);
  return names;
}

TEST(TOptionAgreementTest, TheParserAndHelpListTheSameOptions) {
  const std::set<std::string> help = LongOptions(BatchUsage(), {"\n  "});
  EXPECT_EQ(ParserOptions(), help);
}

TEST(TOptionAgreementTest, TheParserAndTheManualPageListTheSameOptions) {
  std::ifstream in(NECKSIM_MAN_PAGE);
  ASSERT_TRUE(in) << NECKSIM_MAN_PAGE;
  std::ostringstream page;
  page << in.rdbuf();
  // Each option's item in OPTIONS: the tag line after ".TP".
  const std::string text = page.str();
  const std::size_t begin = text.find("\n.SH OPTIONS");
  ASSERT_NE(begin, std::string::npos);
  const std::string options = text.substr(begin, text.find("\n.SH ", begin + 1) - begin);
  const std::set<std::string> items = LongOptions(options, {".TP\n.B ", ".TP\n.BI ", ".TP\n.BR "});
  EXPECT_EQ(ParserOptions(), items);
}

TEST(TOptionAgreementTest, EveryListedOptionIsAcceptedAndNoOtherIs) {
  for (std::string_view name : BatchOptionNames()) {
    if (name == "--merge-results") {
      EXPECT_TRUE(ParseMergeJob({"--merge-results", "out.csv", "a.csv"}).has_value());
      continue;
    }
    if (name == "--statistics") {
      EXPECT_TRUE(ParseStatisticsJob({"--statistics", "out.csv", "a.csv"}).has_value());
      continue;
    }
    // With or without a value the option may be refused, but never as unknown.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{std::string(name)},
          std::vector<std::string>{std::string(name), "x"}}) {
      try {
        ParseBatchOptions(arguments);
      } catch (const std::invalid_argument& error) {
        EXPECT_EQ(std::string(error.what()).find("unknown option '" + std::string(name)),
                  std::string::npos)
            << error.what();
      }
    }
  }
  EXPECT_THROW(ParseBatchOptions({"--merge"}), std::invalid_argument);
}

}  // namespace
}  // namespace necksim
