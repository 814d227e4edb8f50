// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The parameter board: 12 rows of 5 cell texts. Commands read a value cell by position, as text,
// and convert it at the moment they need it; the board itself checks nothing and keeps no parsed
// copy. Column 0 holds the group titles and is not editable in the window.

#include <array>
#include <cstdint>
#include <string>

#include "display/BoardCells.h"

namespace necksim {

inline constexpr int BoardColumns = 5;
inline constexpr int BoardRows = 12;

class TBoard {
 public:
  const std::string& Cell(int column, int row) const;
  void SetCell(int column, int row, std::string text);

  // Moves row `from` to position `to`, the rows between shifting by one (dragging a row by its
  // column-0 cell in the window).
  void MoveRow(int from, int to);

  // The cell converted at this moment; a text that does not convert throws the conversion error
  // with the cell's text and position (also an overflow of a real beyond the double range).
  std::int32_t ReadInteger(int column, int row) const;
  double ReadReal(int column, int row) const;
  std::int32_t ReadInteger(TCellAddress cell) const;
  double ReadReal(TCellAddress cell) const;

  // The decimal separator of the user's locale, used by ReadReal and by the defaults.
  char DecimalSeparator() const { return Separator; }
  void SetDecimalSeparator(char separator) { Separator = separator; }

  // Writes all 60 cells with their captions and defaults, reals in the general format with the
  // current decimal separator: column 0 of every row first, then rows 0 to 11, columns 1 to 4.
  void FillDefaults();

  // Increased by every change of a cell text.
  std::uint64_t Revision() const { return ChangeCount; }

  static bool IsCell(int column, int row) {
    return column >= 0 && column < BoardColumns && row >= 0 && row < BoardRows;
  }

 private:
  std::array<std::array<std::string, BoardColumns>, BoardRows> Cells{};
  char Separator = '.';
  std::uint64_t ChangeCount = 0;
};

}  // namespace necksim
