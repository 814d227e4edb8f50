// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What each value cell of the board holds, shown as the cell's tool tip. A tip belongs to the
// position, as the commands' reads do: after a row is moved, the tip still names what the commands
// read there, not the text that was moved in.

#include <QString>

namespace necksim {

// The tip for (column, row); empty for caption rows, column 0 and positions off the board.
QString BoardTip(int column, int row);

}  // namespace necksim
