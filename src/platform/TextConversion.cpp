// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/TextConversion.h"

#include <locale.h>
#include <stdlib.h>
#include <algorithm>
#include <cfenv>
#include <charconv>
#include <cmath>

#include "platform/Arithmetic.h"
#include "platform/CommandError.h"

namespace necksim {

namespace {

// A double's exact decimal expansion has at most 767 significant digits; 800 leaves every digit
// past the last one zero, so rounding the digit string is rounding the exact binary value.
constexpr int ExactDigits = 800;

// Beyond this decimal exponent every nonzero mantissa 0.d... is infinite or zero even in the
// extended format, so the exponent can be clamped without changing the outcome.
constexpr std::int64_t ExponentClamp = 100000;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

int HexValue(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

[[noreturn]] void Fail(std::string_view pattern, std::string_view text) {
  throw TCommandError(FormatMessage(pattern, text));
}

// The "C" locale for strtod_l/strtold_l: the process locale may use ',' as its decimal point.
locale_t ClassicLocale() {
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", nullptr);
  return locale;
}

// A nonzero magnitude as decimal digits d0 d1 d2 ... (d0 != '0') meaning d0.d1d2... * 10^exponent.
struct TDecimal {
  std::string digits;
  int exponent = 0;
  bool negative = false;
};

// The exact decimal expansion of a finite nonzero double.
TDecimal ExactDecimal(double value) {
  char buffer[ExactDigits + 32];
  // The buffer holds every scientific form of that length, so the conversion cannot fail.
  const char* const end = std::to_chars(buffer, buffer + sizeof buffer, value,
                                        std::chars_format::scientific, ExactDigits)
                              .ptr;
  TDecimal decimal;
  const char* at = buffer;
  if (*at == '-') {
    decimal.negative = true;
    ++at;
  }
  for (; *at != 'e'; ++at)
    if (IsDigit(*at)) decimal.digits.push_back(*at);
  std::from_chars(at + 1 + (at[1] == '+'), end, decimal.exponent);
  return decimal;
}

// Rounds `digits` (the digits down from the leading place) to its first `count` digits, ties
// away from zero. A count of zero keeps nothing but may round up to a single "1" one place
// above; a negative count gives "". The result has no leading zeros; a carry out of the top
// place lengthens it by one digit.
std::string RoundDigits(const std::string& digits, int count) {
  if (count < 0) return {};
  std::string kept = digits.substr(0, static_cast<std::size_t>(count));
  if (static_cast<std::size_t>(count) < digits.size() && digits[count] >= '5') {
    auto place = kept.rbegin();
    for (; place != kept.rend() && *place == '9'; ++place) *place = '0';
    if (place == kept.rend())
      kept.insert(kept.begin(), '1');
    else
      ++*place;
  }
  return kept.find_first_not_of('0') == std::string::npos ? std::string() : kept;
}

void StripTrailingZeros(std::string& digits) {
  digits.erase(digits.find_last_not_of('0') + 1);
}

// The digit of the place 10^place in `digits`, whose last digit sits at 10^last.
char DigitAt(const std::string& digits, int last, int place) {
  const long index = static_cast<long>(digits.size()) - 1 - (place - last);
  return index >= 0 && index < static_cast<long>(digits.size()) ? digits[index] : '0';
}

// Writes digits d0.d1d2... * 10^exponent in plain notation, with no trailing zeros to drop.
std::string PlainText(const std::string& digits, int exponent, char separator) {
  const int last = exponent - static_cast<int>(digits.size()) + 1;
  std::string text;
  for (int place = std::max(exponent, 0); place >= 0; --place)
    text.push_back(DigitAt(digits, last, place));
  if (last < 0) {
    text.push_back(separator);
    for (int place = -1; place >= last; --place) text.push_back(DigitAt(digits, last, place));
  }
  return text;
}

std::string ScientificText(const std::string& digits, int exponent, char separator) {
  std::string text(1, digits[0]);
  if (digits.size() > 1) {
    text.push_back(separator);
    text.append(digits, 1);
  }
  return text + 'E' + std::to_string(exponent);
}

}  // namespace

std::int32_t TextToInteger(std::string_view text) {
  std::size_t at = text.find_first_not_of(' ');
  if (at == std::string_view::npos) Fail(Messages::NotAnInteger, text);
  bool negative = false;
  if (text[at] == '+' || text[at] == '-') negative = text[at++] == '-';
  int base = 10;
  if (at < text.size() && text[at] == '$') {
    base = 16;
    at += 1;
  } else if (text.substr(at, 2) == "0x" || text.substr(at, 2) == "0X") {
    base = 16;
    at += 2;
  }
  if (at == text.size()) Fail(Messages::NotAnInteger, text);
  // The magnitude limit is 2^31 for a negative value, 2^31 - 1 otherwise; once past it the
  // accumulation stops, so thousands of digits cannot overflow the 64-bit accumulator.
  const std::int64_t limit = negative ? std::int64_t{1} << 31 : (std::int64_t{1} << 31) - 1;
  std::int64_t magnitude = 0;
  bool beyond = false;
  for (; at < text.size(); ++at) {
    const int digit = base == 16 ? HexValue(text[at]) : (IsDigit(text[at]) ? text[at] - '0' : -1);
    if (digit < 0) Fail(Messages::NotAnInteger, text);
    if (!beyond) {
      magnitude = magnitude * base + digit;
      beyond = magnitude > limit;
    }
  }
  if (beyond) Fail(Messages::NotAnInteger, text);
  return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

double TextToReal(std::string_view text, char separator) {
  std::size_t at = 0;
  const auto skipSpaces = [&] {
    while (at < text.size() && text[at] == ' ') ++at;
  };
  skipSpaces();
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';

  // The mantissa's digits without leading zeros, and the number of digits of the integer part
  // counted from the first significant one (negative for 0.000d...).
  std::string digits;
  std::int64_t pointShift = 0;
  bool anyDigit = false;
  bool seenSeparator = false;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (IsDigit(c)) {
      anyDigit = true;
      if (c != '0' || !digits.empty()) digits.push_back(c);
      if (!seenSeparator && !digits.empty()) ++pointShift;
      if (seenSeparator && digits.empty()) --pointShift;
    } else if (c == separator && !seenSeparator) {
      seenSeparator = true;
    } else {
      break;
    }
  }
  if (!anyDigit) Fail(Messages::NotAReal, text);

  std::int64_t exponent = 0;
  if (at < text.size() && (text[at] == 'E' || text[at] == 'e')) {
    ++at;
    bool exponentNegative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
      exponentNegative = text[at++] == '-';
    const std::size_t first = at;
    for (; at < text.size() && IsDigit(text[at]); ++at)
      if (exponent <= ExponentClamp) exponent = exponent * 10 + (text[at] - '0');
    if (at == first) Fail(Messages::NotAReal, text);
    if (exponentNegative) exponent = -exponent;
  }
  skipSpaces();
  if (at != text.size()) Fail(Messages::NotAReal, text);
  if (digits.empty()) return negative ? -0.0 : 0.0;

  // Canonical form 0.ddd...Ennn: the clamp keeps nnn small without changing the outcome.
  const std::int64_t scale = std::clamp(pointShift + exponent, -ExponentClamp, ExponentClamp);
  const std::string canonical =
      std::string(negative ? "-0." : "0.") + digits + 'E' + std::to_string(scale);

  // The parser raises overflow, underflow and inexact; the commands read the status flags as
  // their fault report, so the caller's flags are kept as they were.
  const TSavedFaults keepFlags;
  const long double extended = strtold_l(canonical.c_str(), nullptr, ClassicLocale());
  if (std::isinf(extended)) Fail(Messages::NotAReal, text);
  // Parsed again rather than narrowed from `extended`: narrowing would round twice.
  const double value = strtod_l(canonical.c_str(), nullptr, ClassicLocale());
  if (std::isinf(value)) throw TCommandError(std::string(Messages::Overflow));
  return value;
}

std::string FormatGeneral(double value, char separator, int precision) {
  if (value == 0) return "0";
  precision = std::clamp(precision, 1, ExactDigits);
  TDecimal decimal = ExactDecimal(value);
  std::string digits = RoundDigits(decimal.digits, precision);
  const int exponent = decimal.exponent + static_cast<int>(digits.size()) - precision;
  StripTrailingZeros(digits);
  const bool plain = exponent >= -5 && exponent < precision;
  std::string text = decimal.negative ? "-" : "";
  text +=
      plain ? PlainText(digits, exponent, separator) : ScientificText(digits, exponent, separator);
  return text;
}

std::string FormatFixed(double value, int precision, int decimals, char separator) {
  precision = std::clamp(precision, 1, ExactDigits);
  decimals = std::max(decimals, 0);
  std::string digits;
  int last = -decimals;  // The place of the last rounded digit.
  bool negative = false;
  if (value != 0) {
    const TDecimal decimal = ExactDecimal(value);
    negative = decimal.negative;
    last = std::max(decimal.exponent - precision + 1, -decimals);
    digits = RoundDigits(decimal.digits, decimal.exponent - last + 1);
  }
  const int top = digits.empty() ? 0 : last + static_cast<int>(digits.size()) - 1;
  if (top >= precision) return FormatGeneral(value, separator, precision);

  std::string text = negative && !digits.empty() ? "-" : "";
  for (int place = std::max(top, 0); place >= 0; --place)
    text.push_back(DigitAt(digits, last, place));
  if (decimals > 0) text.push_back(separator);
  for (int place = -1; place >= -decimals; --place) text.push_back(DigitAt(digits, last, place));
  return text;
}

}  // namespace necksim
