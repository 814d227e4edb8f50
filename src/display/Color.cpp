// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/Color.h"

#include <array>
#include <cstdio>
#include <utility>

namespace necksim {

// Names a colour by exact match in a small table, or else writes its low 24 bits as hex into a
// per-thread buffer. That text lasts until the thread's next unnamed colour, so a caller that
// keeps it must copy it.
std::string_view ColorName(TColor color) {
  static constexpr std::array<std::pair<TColor, std::string_view>, 8> names{{
      {clBlack, "black"},
      {clWhite, "white"},
      {clSilver, "silver"},
      {clRed, "red"},
      {clGreen, "green"},
      {clBlue, "blue"},
      {clYellow, "yellow"},
      {clBtnFace, "btnface"},
  }};
  for (const auto& [value, name] : names)
    if (value == color) return name;
  thread_local char buffer[8];
  std::snprintf(buffer, sizeof buffer, "#%06x", static_cast<unsigned>(color & 0xFFFFFF));
  return buffer;
}

}  // namespace necksim
