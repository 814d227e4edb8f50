// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Text that came from the user, made harmless before it is printed (its UTF-8 check: io/Utf8.h).

#include <string>
#include <string_view>

namespace necksim {

// `text` with its control characters made visible, for a terminal: bytes below 0x20 and 0x7F as
// \xNN, the C1 controls U+0080..U+009F as \u0085 and the like, and bytes that are not part of
// well-formed UTF-8 as \xNN. Everything else, backslashes included, is kept as it is.
std::string EscapeControls(std::string_view text);

// The most of a text from outside that a message quotes, in bytes: a file may hold a value of
// megabytes, and its error must stay one readable line.
inline constexpr std::size_t MaxQuotedBytes = 200;

// `text` for a message: its controls escaped as EscapeControls does and, when it is longer than
// MaxQuotedBytes, cut at a character boundary with "…" and its whole length in characters
// ("1111… (1000000 characters)").
std::string BoundedText(std::string_view text);

// BoundedText between single quotes, the length after the closing quote: 'abc…' (N characters).
std::string QuoteText(std::string_view text);

}  // namespace necksim
