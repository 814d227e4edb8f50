// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A number typed in an option, a design's distribution or read from a table, where the whole
// text must be the number.

#include <charconv>
#include <optional>
#include <string_view>
#include <system_error>

namespace necksim {

// `text` as a T when all of it is one number in std::from_chars' form (no spaces, no '+', '.'
// as the decimal point) within T's range; none otherwise, the empty text included.
template <typename T>
std::optional<T> WholeNumber(std::string_view text) {
  T value{};
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
  return value;
}

}  // namespace necksim
