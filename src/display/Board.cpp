// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/Board.h"

#include <stdexcept>
#include <string_view>
#include <utility>

#include "platform/TextConversion.h"

namespace necksim {

namespace {
enum class TDefaultKind { Text, Integer, Real };

struct TDefaultCell {
  int Column;
  int Row;
  TDefaultKind Kind;
  std::string_view Text;
  double Value;
};

// Every cell as the first activation writes it. The title in (0, 0) holds two single
// backslashes; (4, 7) is the text "300", not a number.
constexpr TDefaultCell Defaults[] = {
    {0, 0, TDefaultKind::Text, "Назв\\вел-на\\ед.измер.", 0},
    {1, 0, TDefaultKind::Text, "Dmin, мм", 0},
    {2, 0, TDefaultKind::Text, "dR, мкм", 0},
    {3, 0, TDefaultKind::Text, "L0, мм", 0},
    {4, 0, TDefaultKind::Text, "N,элем.<200", 0},
    {0, 1, TDefaultKind::Text, "Геометр. параметры", 0},
    {1, 1, TDefaultKind::Integer, {}, 5},
    {2, 1, TDefaultKind::Integer, {}, 46},
    {3, 1, TDefaultKind::Integer, {}, 20},
    {4, 1, TDefaultKind::Integer, {}, 40},
    {0, 2, TDefaultKind::Text, "Скор. раст-я., её мн-ль", 0},
    {1, 2, TDefaultKind::Text, "Vo,оед/с", 0},
    {2, 2, TDefaultKind::Text, "Множ.Vo<1", 0},
    {3, 2, TDefaultKind::Text, "Ton, К", 0},
    {4, 2, TDefaultKind::Text, "dT<<Ton-шаг,К", 0},
    {0, 3, TDefaultKind::Text, "Темп-ра.,её шаг, число", 0},
    {1, 3, TDefaultKind::Real, {}, 1.1},
    {2, 3, TDefaultKind::Real, {}, 0.2},
    {3, 3, TDefaultKind::Real, {}, 300},
    {4, 3, TDefaultKind::Real, {}, 30},
    {0, 4, TDefaultKind::Text, "повт.,Шаг измер.m,Е,А", 0},
    {1, 4, TDefaultKind::Text, "zpovt<=6", 0},
    {2, 4, TDefaultKind::Text, "mdelta,оед", 0},
    {3, 4, TDefaultKind::Text, "Е,кГ/мм*мм", 0},
    {4, 4, TDefaultKind::Text, "Н,kДж/моль", 0},
    {0, 5, TDefaultKind::Text, "Мод.Юнга,Эн.актив.рел.", 0},
    {1, 5, TDefaultKind::Integer, {}, 1},
    {2, 5, TDefaultKind::Real, {}, 0.03},
    {3, 5, TDefaultKind::Real, {}, 10000},
    {4, 5, TDefaultKind::Real, {}, 40},
    {0, 6, TDefaultKind::Text, "Усл.остан.расч:отн.удл.,", 0},
    {1, 6, TDefaultKind::Text, "delta,оед", 0},
    {2, 6, TDefaultKind::Text, "1<Vлок/Vo<N", 0},
    {3, 6, TDefaultKind::Text, "№цикла ост.", 0},
    {4, 6, TDefaultKind::Text, "Ткривой, К", 0},
    {0, 7, TDefaultKind::Text, "Лок.скор.,Циклы; и Ткр", 0},
    {1, 7, TDefaultKind::Real, {}, 0.5},
    {2, 7, TDefaultKind::Real, {}, 15},
    {3, 7, TDefaultKind::Integer, {}, 1400},
    {4, 7, TDefaultKind::Text, "300", 0},
    {0, 8, TDefaultKind::Text, "Хар-ки образа кривой", 0},
    {1, 8, TDefaultKind::Text, "Amах,1/сек", 0},
    {2, 8, TDefaultKind::Text, "Aмин,1/сек", 0},
    {3, 8, TDefaultKind::Text, "epsmax<2000", 0},
    {4, 8, TDefaultKind::Text, "epsmin,оед*", 0},
    {0, 9, TDefaultKind::Text, "рел-ции Aeps при Ткрив", 0},
    {1, 9, TDefaultKind::Real, {}, 3000},
    {2, 9, TDefaultKind::Real, {}, 0.01},
    {3, 9, TDefaultKind::Integer, {}, 1000},
    {4, 9, TDefaultKind::Integer, {}, 10},
    {0, 10, TDefaultKind::Text, "Параметры Аномалии", 0},
    {1, 10, TDefaultKind::Text, "-+Ampl,разы", 0},
    {2, 10, TDefaultKind::Text, "Krut,1/оед*с", 0},
    {3, 10, TDefaultKind::Text, "полож.аном.", 0},
    {4, 10, TDefaultKind::Text, "смещ.аном.", 0},
    {0, 11, TDefaultKind::Text, "крив.релаксации Aeps", 0},
    {1, 11, TDefaultKind::Real, {}, 0.4},
    {2, 11, TDefaultKind::Real, {}, 0.01},
    {3, 11, TDefaultKind::Integer, {}, 250},
    {4, 11, TDefaultKind::Integer, {}, 40},
};

void Check(int column, int row) {
  if (!TBoard::IsCell(column, row)) throw std::out_of_range("board cell outside 5 x 12");
}

std::string DefaultText(const TDefaultCell& cell, char separator) {
  switch (cell.Kind) {
    case TDefaultKind::Text:
      return std::string(cell.Text);
    case TDefaultKind::Integer:
      return std::to_string(static_cast<long long>(cell.Value));
    case TDefaultKind::Real:
      break;
  }
  return FormatGeneral(cell.Value, separator);
}
}  // namespace

const std::string& TBoard::Cell(int column, int row) const {
  Check(column, row);
  return Cells[row][column];
}

void TBoard::SetCell(int column, int row, std::string text) {
  Check(column, row);
  Cells[row][column] = std::move(text);
  ++ChangeCount;
}

void TBoard::MoveRow(int from, int to) {
  Check(0, from);
  Check(0, to);
  auto moved = std::move(Cells[from]);
  if (from < to) {
    for (int r = from; r < to; ++r) Cells[r] = std::move(Cells[r + 1]);
  } else {
    for (int r = from; r > to; --r) Cells[r] = std::move(Cells[r - 1]);
  }
  Cells[to] = std::move(moved);
  ++ChangeCount;
}

std::int32_t TBoard::ReadInteger(int column, int row) const {
  return TextToInteger(Cell(column, row));
}

double TBoard::ReadReal(int column, int row) const {
  return TextToReal(Cell(column, row), Separator);
}

void TBoard::FillDefaults() {
  for (const TDefaultCell& cell : Defaults)
    if (cell.Column == 0) SetCell(cell.Column, cell.Row, DefaultText(cell, Separator));
  for (const TDefaultCell& cell : Defaults)
    if (cell.Column != 0) SetCell(cell.Column, cell.Row, DefaultText(cell, Separator));
}

}  // namespace necksim
