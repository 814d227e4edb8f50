// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What each value cell of the board holds, shown as the cell's tool tip. A tip belongs to the
// position, as the commands' reads do: after a row is moved, the tip still names what the commands
// read there, not the text that was moved in.

#include <QString>
#include <string_view>

namespace necksim {

// The tip for (column, row); empty for caption rows, column 0 and positions off the board.
QString BoardTip(int column, int row);

// Where a command's conversion failed, for the note shown at the cell after the error box: the
// cell's caption and name, and, when `text` fails only for its decimal separator (a point typed
// where the board reads commas, or the other way round), that the separator is the other one.
// Empty for positions that are no value cell.
QString CellErrorNote(int column, int row, std::string_view text, char separator);

}  // namespace necksim
