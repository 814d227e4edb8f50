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

}  // namespace necksim
