// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A text cut at every separator, as the option values' lists ("a;b;c", "from:to:count") are.

#include <string_view>
#include <vector>

namespace necksim {

// The parts between the separators, empty ones included: "a;;b" gives "a", "", "b"; "" gives "".
inline std::vector<std::string_view> SplitText(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    const auto at = text.find(separator);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

}  // namespace necksim
