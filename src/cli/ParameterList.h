// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// --list-parameters: every value cell of the board with its name, cell, caption, unit, default,
// range and meaning, as text for a person or as JSON for a script.

#include <ostream>

namespace necksim {

// Defaults are written as the board writes them, with `separator` in reals.
void WriteParameterList(std::ostream& out, bool json, char separator);

}  // namespace necksim
