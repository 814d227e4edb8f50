// SPDX-License-Identifier: GPL-3.0-or-later
#include "io/TerminalText.h"

#include <cstdio>

#include "io/Utf8.h"

namespace necksim {

namespace {
constexpr std::string_view Ellipsis = "\xE2\x80\xA6";  // U+2026

void AppendHex(std::string& out, const char* format, unsigned value) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, format, value);
  out += buffer;
}
// The first MaxQuotedBytes bytes of `text` at most, ending at a character boundary, and the
// number of characters of the whole (an ill-formed byte counts as one).
std::string_view Head(std::string_view text, std::size_t& characters) {
  std::size_t cut = 0;
  characters = 0;
  for (std::size_t at = 0; at < text.size(); ++characters) {
    const int length = Utf8SequenceLength(text, at);
    at += static_cast<std::size_t>(length < 0 ? 1 : length);
    if (at <= MaxQuotedBytes) cut = at;
  }
  return text.substr(0, cut);
}

std::string Length(std::size_t characters) {
  return " (" + std::to_string(characters) + " characters)";
}
}  // namespace

std::string BoundedText(std::string_view text) {
  if (text.size() <= MaxQuotedBytes) return EscapeControls(text);
  std::size_t characters = 0;
  const std::string_view head = Head(text, characters);
  return EscapeControls(head) + std::string(Ellipsis) + Length(characters);
}

std::string QuoteText(std::string_view text) {
  if (text.size() <= MaxQuotedBytes) return "'" + EscapeControls(text) + "'";
  std::size_t characters = 0;
  const std::string_view head = Head(text, characters);
  return "'" + EscapeControls(head) + std::string(Ellipsis) + "'" + Length(characters);
}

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
