// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/CommandError.h"

#include "display/Texts.h"

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <string>

namespace necksim {
namespace {

// Drives FormatMessage and MessageBoxText through tables of input and expected text, then reads
// back the text a TCommandError carries. A message passes through two stages: FormatMessage puts
// the argument into a pattern, and MessageBoxText adds a full stop when the last character calls
// for one. The exception holds the text without that stop, which the last test checks.
struct TFormatCase {
  // A view, so the pattern's characters must outlive the test run; the two strings below own
  // theirs.
  std::string_view Pattern;
  std::string Argument;
  std::string Expected;
};

std::ostream& operator<<(std::ostream& out, const TFormatCase& c) {
  return out << '"' << c.Pattern << "\" with \"" << c.Argument << '"';
}

class FormatMessageCase : public testing::TestWithParam<TFormatCase> {};

TEST_P(FormatMessageCase, ReplacesThePlaceholder) {
  EXPECT_EQ(FormatMessage(GetParam().Pattern, GetParam().Argument), GetParam().Expected);
}

// An empty argument still leaves both quotes, and the trailing space of "40 " survives.
// DivisionByZero has no placeholder, so its argument is dropped.
INSTANTIATE_TEST_SUITE_P(
    CommandError, FormatMessageCase,
    testing::Values(
        TFormatCase{Messages::NotAnInteger, "x", "'x' is not a valid integer value"},
        TFormatCase{Messages::NotAnInteger, "", "'' is not a valid integer value"},
        TFormatCase{Messages::NotAnInteger, "40 ", "'40 ' is not a valid integer value"},
        TFormatCase{Messages::NotAReal, "1.1", "'1.1' is not a valid floating point value"},
        TFormatCase{Messages::IndexOutOfBounds, "14", "List index out of bounds (14)"},
        TFormatCase{Messages::IndexOutOfBounds, "-1", "List index out of bounds (-1)"},
        // A placeholder inside the argument is text, not a second placeholder.
        TFormatCase{Messages::NotAnInteger, "%s%d", "'%s%d' is not a valid integer value"},
        TFormatCase{Messages::DivisionByZero, "x", "Floating point division by zero"}));

struct TBoxCase {
  std::string Message;
  std::string Expected;
};

std::ostream& operator<<(std::ostream& out, const TBoxCase& c) {
  return out << '"' << c.Message << '"';
}

class MessageBoxTextCase : public testing::TestWithParam<TBoxCase> {};

TEST_P(MessageBoxTextCase, AppendsAFullStopAfterCharactersSortingAfterIt) {
  EXPECT_EQ(MessageBoxText(GetParam().Message), GetParam().Expected);
}

const std::string TooManySections(Messages::TooManySections);
const std::string CurveTooLong(Messages::CurveTooLong);
const std::string Interrupted(Texts::StopInterrupted);

// The last byte decides: ')' is 0x29 and '-' is 0x2D, both below the full stop's 0x2E, so nothing
// is added; '/' is 0x2F and gains one. An empty message has no last character and stays empty.
INSTANTIATE_TEST_SUITE_P(
    CommandError, MessageBoxTextCase,
    testing::Values(TBoxCase{"List index out of bounds (14)", "List index out of bounds (14)"},
                    TBoxCase{"'x' is not a valid integer value",
                             "'x' is not a valid integer value."},
                    TBoxCase{"Floating point overflow", "Floating point overflow."},
                    TBoxCase{"Division by zero", "Division by zero."},
                    // Cyrillic letters are multi-byte, every byte above the full stop.
                    TBoxCase{Interrupted, Interrupted + "."},
                    // Digits sort after the full stop too.
                    TBoxCase{TooManySections, TooManySections + "."},
                    TBoxCase{CurveTooLong, CurveTooLong + "."}, TBoxCase{"Done.", "Done."},
                    TBoxCase{"a-", "a-"}, TBoxCase{"a/", "a/."}, TBoxCase{"a ", "a "},
                    TBoxCase{"a!", "a!"}, TBoxCase{"a,", "a,"}, TBoxCase{"", ""}));

TEST(CommandError, WhatIsTheMessageWithoutAFullStop) {
  const TCommandError error(std::string(Messages::Overflow));
  EXPECT_STREQ(error.what(), "Floating point overflow");
  // A handler that catches std::runtime_error must read the same text as one that knows the
  // derived type.
  const std::runtime_error& base = error;
  EXPECT_STREQ(base.what(), "Floating point overflow");
}

}  // namespace
}  // namespace necksim
