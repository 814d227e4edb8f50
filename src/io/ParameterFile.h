// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The files a board can be loaded from: a run file ("necksim-run/1", the value cells by name as
// texts, the mode by name, the decimal separator) or a saved state ("necksim-state/1", whose
// whole board, mode and separator are taken; the rest of it is streamed past unread), read into
// the core's TParameterFile (simulation/BoardFile.h), which the load applies.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "simulation/BoardFile.h"

namespace necksim {

inline constexpr std::string_view RunFormat = "necksim-run/1";
inline constexpr std::string_view StateFormat = "necksim-state/1";
inline constexpr std::size_t MaxRunFileSize = 1 << 20;  // bytes

// A bad file: the message is one line and names the file.
class TFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

TParameterFile ReadParameterFile(const std::string& path);

// The same from a text in memory (`name` stands for the file in messages).
TParameterFile ParseParameterText(std::string_view text, const std::string& name);

// The name of the value cell closest to `name` (edit distance, case differences counting half).
std::string_view NearestParameterName(std::string_view name);
// The same over any names (not empty); the first on a tie.
std::string NearestName(std::string_view name, const std::vector<std::string>& names);

}  // namespace necksim
