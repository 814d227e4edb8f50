// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// JSON text must be UTF-8, but a board text typed from a command line, or an argument, may hold
// any bytes. Every text the writers put into JSON goes through here first.

#include <string>
#include <string_view>

namespace necksim {

// `text` with every ill-formed UTF-8 sequence (its maximal subpart, as Unicode recommends)
// replaced by U+FFFD; well-formed text is returned unchanged.
std::string ValidUtf8(std::string_view text);

bool IsValidUtf8(std::string_view text);

// The length of the well-formed sequence at `text[at]` (1 to 4), or the negated length of the
// maximal subpart of an ill-formed one (at least 1). `at` must be below text.size().
int Utf8SequenceLength(std::string_view text, std::size_t at);

}  // namespace necksim
