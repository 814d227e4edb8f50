// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A board cell that a command reads again and again (the stop tests read three cells every
// cycle), converted only when its value can have changed: when the board's revision or the
// decimal separator moved since the last successful read. A conversion leaves the status flags as
// they were, so a read from the cache is exactly a read from the text. A text that does not
// convert is never cached: it throws its error at every read, as the board does.

#include <cstdint>
#include <type_traits>

#include "display/Board.h"

namespace necksim {

template <typename TValue>
class TCachedCell {
 public:
  explicit TCachedCell(TCellAddress cell) : Cell(cell) {}

  TValue Read(const TBoard& board) {
    if (Valid && Revision == board.Revision() && Separator == board.DecimalSeparator())
      return Value;
    Valid = false;
    if constexpr (std::is_same_v<TValue, std::int32_t>)
      Value = board.ReadInteger(Cell);
    else
      Value = board.ReadReal(Cell);
    Revision = board.Revision();
    Separator = board.DecimalSeparator();
    Valid = true;
    return Value;
  }

 private:
  TCellAddress Cell;
  bool Valid = false;
  std::uint64_t Revision = 0;
  char Separator = 0;
  TValue Value{};
};

}  // namespace necksim
