// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a board is loaded from, as its reader (io/ParameterFile.h) parsed it: the cells of a run
// file or the whole board of a saved state, the mode and the separator, and a state's actions
// record; and the load itself, which is the program's own change.

#include <string>
#include <vector>

#include "display/BoardCells.h"
#include "simulation/Mode.h"
#include "simulation/ProgramAction.h"

namespace necksim {

class TProgram;

struct TCellText {
  TCellAddress Address;
  std::string Text;
};

struct TParameterFile {
  bool IsState = false;
  char DecimalSeparator = '.';
  TMode Mode = TMode::None;
  // A run file: its named cells, in the file's order; a state: all 60 cells, row by row.
  std::vector<TCellText> Cells;
  // A state: its actions record, when it has one (states written before it existed have none).
  bool HasActions = false;
  std::vector<TProgramAction> Actions;
};

// `text` for the board with `to` as separator: a real cell's text that reads as a number with
// the file's separator `from` gets `to` in its place; any other text is kept as it is.
std::string ConvertSeparator(TCellAddress address, const std::string& text, char from, char to);

// Loads `file` into the program: all 60 cells back to their defaults, the file's cells typed in
// (converted to the board's separator where they are real numbers), its mode selected; recorded
// as the board it left. Runs no command and leaves the random source alone.
void ApplyParameterFile(TProgram& program, const TParameterFile& file);

}  // namespace necksim
