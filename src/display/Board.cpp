// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/Board.h"

#include <array>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "display/BoardCells.h"
#include "platform/CommandError.h"
#include "platform/TextConversion.h"

namespace necksim {

namespace {
// The group titles of column 0. The title in (0, 0) holds two single backslashes.
constexpr std::array<std::string_view, BoardRows> Titles{
    "Назв\\вел-на\\ед.измер.",  "Геометр. параметры",     "Скор. раст-я., её мн-ль",
    "Темп-ра.,её шаг, число",   "повт.,Шаг измер.m,Е,А",  "Мод.Юнга,Эн.актив.рел.",
    "Усл.остан.расч:отн.удл.,", "Лок.скор.,Циклы; и Ткр", "Хар-ки образа кривой",
    "рел-ции Aeps при Ткрив",   "Параметры Аномалии",     "крив.релаксации Aeps"};

// Throws std::out_of_range, not TCommandError, so a bad position passes through the catch blocks
// of ReadInteger and ReadReal unchanged.
void Check(int column, int row) {
  if (!TBoard::IsCell(column, row)) throw std::out_of_range("board cell outside 5 x 12");
}

// The separator matters to the General form alone.
std::string DefaultText(const TBoardCell& cell, char separator) {
  switch (cell.Form) {
    case TDefaultForm::Text:
      return std::string(cell.DefaultText);
    case TDefaultForm::Digits:
      // The cast keeps std::to_string from writing decimals: 5 becomes "5", not "5.000000".
      return std::to_string(static_cast<long long>(cell.Default));
    case TDefaultForm::General:
      break;
  }
  return FormatGeneral(cell.Default, separator);
}

// The default text of a cell of columns 1 to 4: a caption (even rows) or a value (odd rows).
std::string DefaultText(int column, int row, char separator) {
  // The table holds odd rows only, so a miss means a caption cell, whose text belongs to the
  // parameter one row down: (1, 0) finds nothing, then (1, 1) supplies "Dmin, мм".
  if (const TBoardCell* cell = FindBoardCell(TCellAddress{column, row}))
    return DefaultText(*cell, separator);
  const TBoardCell* below = FindBoardCell(TCellAddress{column, row + 1});
  return below != nullptr ? std::string(below->Caption) : std::string();
}
}  // namespace

const std::string& TBoard::Cell(int column, int row) const {
  Check(column, row);
  return Cells[row][column];
}

// The count moves even when the new text equals the old one, but not when Check throws.
// TCachedCell relies on it to notice stale values.
void TBoard::SetCell(int column, int row, std::string text) {
  Check(column, row);
  Cells[row][column] = std::move(text);
  ++ChangeCount;
}

// Both rows are checked before anything moves, so a throw leaves the board intact. With from 2 and
// to 5, row 2 is set aside, rows 3, 4 and 5 go up to 2, 3 and 4, and the saved row lands in 5.
// Equal rows change no text but still raise the count.
void TBoard::MoveRow(int from, int to) {
  Check(0, from);
  Check(0, to);
  auto moved = std::move(Cells[from]);
  if (from < to) {
    // Ascending order matters: each step fills the row just vacated, so no text is overwritten
    // before it has moved.
    for (int r = from; r < to; ++r) Cells[r] = std::move(Cells[r + 1]);
  } else {
    for (int r = from; r > to; --r) Cells[r] = std::move(Cells[r - 1]);
  }
  Cells[to] = std::move(moved);
  ++ChangeCount;
}

std::int32_t TBoard::ReadInteger(int column, int row) const {
  try {
    return TextToInteger(Cell(column, row));
  } catch (const TCommandError& error) {
    // The converter is given only the text, so the position is added here.
    throw TCommandError(error.Message(), TErrorCell{column, row});
  }
}

// Uses the separator set now; changing it does not rewrite texts already in the cells.
double TBoard::ReadReal(int column, int row) const {
  try {
    return TextToReal(Cell(column, row), Separator);
  } catch (const TCommandError& error) {
    throw TCommandError(error.Message(), TErrorCell{column, row});
  }
}

std::int32_t TBoard::ReadInteger(TCellAddress cell) const {
  return ReadInteger(cell.Column, cell.Row);
}

double TBoard::ReadReal(TCellAddress cell) const {
  return ReadReal(cell.Column, cell.Row);
}

// Set the separator first, since it is written into the texts. Going through SetCell raises the
// revision by 60.
void TBoard::FillDefaults() {
  for (int row = 0; row < BoardRows; ++row) SetCell(0, row, std::string(Titles[row]));
  for (int row = 0; row < BoardRows; ++row)
    for (int column = 1; column < BoardColumns; ++column)
      SetCell(column, row, DefaultText(column, row, Separator));
}

}  // namespace necksim
