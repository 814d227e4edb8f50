// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A run file ("necksim-run/1"): the value cells by name with the texts standing at their
// places, the mode by name and the decimal separator. One parameter a line, in board order, so
// that a person can edit it in a text editor.

#include <ostream>

#include "display/Board.h"
#include "simulation/Mode.h"

namespace necksim {

void WriteRunFile(const TBoard& board, TMode mode, std::ostream& out);

}  // namespace necksim
