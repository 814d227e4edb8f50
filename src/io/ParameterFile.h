// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The files a board can be loaded from: a run file ("necksim-run/1", the value cells by name as
// texts, the mode by name, the decimal separator) or a saved state ("necksim-state/1", whose
// whole board, mode and separator are taken; the rest of it is streamed past unread).

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "display/BoardCells.h"
#include "simulation/Mode.h"
#include "simulation/Program.h"

namespace necksim {

inline constexpr std::string_view RunFormat = "necksim-run/1";
inline constexpr std::string_view StateFormat = "necksim-state/1";
inline constexpr std::size_t MaxRunFileSize = 1 << 20;  // bytes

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
  std::vector<TAction> Actions;
};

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

// `text` for the board with `to` as separator: a real cell's text that reads as a number with
// the file's separator `from` gets `to` in its place; any other text is kept as it is.
std::string ConvertSeparator(TCellAddress address, const std::string& text, char from, char to);

class TProgram;

// Loads `file` into the program: all 60 cells back to their defaults, the file's cells typed in
// (converted to the board's separator where they are real numbers), its mode selected. Runs no
// command and leaves the random source alone.
void ApplyParameterFile(TProgram& program, const TParameterFile& file);

}  // namespace necksim
