// SPDX-License-Identifier: GPL-3.0-or-later
#include "simulation/BoardFile.h"

#include <algorithm>

#include "platform/CommandError.h"
#include "platform/TextConversion.h"
#include "simulation/Actions.h"
#include "simulation/Program.h"

namespace necksim {

// Lays a parsed file over a board reset to its defaults, so cells the file omits keep their
// default and a cell named twice ends with its last text.
std::string ConvertSeparator(TCellAddress address, const std::string& text, char from, char to) {
  const TBoardCell* cell = FindBoardCell(address);
  if (from == to || cell == nullptr || cell->Reader != TCellReader::Double) return text;
  try {
    // Parsed only as a test; the value is dropped so the digits stay as typed.
    TextToReal(text, from);
  } catch (const TCommandError&) {
    return text;
  }
  std::string converted = text;
  // A text that passed the parse holds at most one separator: "1,50" becomes "1.50".
  std::replace(converted.begin(), converted.end(), from, to);
  return converted;
}

void ApplyParameterFile(TProgram& program, const TParameterFile& file) {
  TBoard& board = program.Board;
  board.FillDefaults();
  for (const TCellText& cell : file.Cells)
    board.SetCell(
        cell.Address.Column, cell.Address.Row,
        ConvertSeparator(cell.Address, cell.Text, file.DecimalSeparator, board.DecimalSeparator()));
  program.Mode = file.Mode;
  RecordLoad(program);
}

}  // namespace necksim
