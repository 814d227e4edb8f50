// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/CommandError.h"

namespace necksim {

std::string FormatMessage(std::string_view pattern, std::string_view argument) {
  std::string text(pattern);
  for (std::string_view tag : {"%s", "%d"}) {
    if (auto at = text.find(tag); at != std::string::npos) {
      text.replace(at, tag.size(), argument);
      // Stopping after one replacement keeps a "%d" inside the inserted argument from being
      // replaced in turn.
      break;
    }
  }
  return text;
}

std::string MessageBoxText(std::string_view message) {
  std::string text(message);
  // back() needs a non-empty string; without the casts, bytes from 0x80 up would be negative where
  // char is signed and sort before the full stop.
  if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.'))
    text.push_back('.');
  return text;
}

}  // namespace necksim
