// SPDX-License-Identifier: GPL-3.0-or-later
#include "io/TerminalText.h"

#include <cstdio>

#include "io/Utf8.h"

namespace necksim {

namespace {
void AppendHex(std::string& out, const char* format, unsigned value) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, format, value);
  out += buffer;
}
}  // namespace

std::string EscapeControls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const int length = Utf8SequenceLength(text, at);
    if (length < 0 || lead < 0x20 || lead == 0x7F) {
      AppendHex(out, "\\x%02X", lead);
      ++at;
    } else if (length == 2 && lead == 0xC2 && static_cast<unsigned char>(text[at + 1]) < 0xA0) {
      AppendHex(out, "\\u%04X", static_cast<unsigned char>(text[at + 1]));  // U+0080..U+009F
      at += 2;
    } else {
      out.append(text.substr(at, static_cast<std::size_t>(length)));
      at += static_cast<std::size_t>(length);
    }
  }
  return out;
}

}  // namespace necksim
