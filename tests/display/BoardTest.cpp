// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/Board.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "platform/CommandError.h"
#include "support/ErrorText.h"

namespace necksim {
namespace {

using necksim::support::ErrorText;

using TRow = std::array<std::string, BoardColumns>;

// Every cell as the first activation writes it with a decimal point, row by row.
const std::array<TRow, BoardRows> DefaultsWithPoint = {{
    {{"Назв\\вел-на\\ед.измер.", "Dmin, мм", "dR, мкм", "L0, мм", "N,элем.<200"}},      // row 0
    {{"Геометр. параметры", "5", "46", "20", "40"}},                                    // row 1
    {{"Скор. раст-я., её мн-ль", "Vo,оед/с", "Множ.Vo<1", "Ton, К", "dT<<Ton-шаг,К"}},  // row 2
    {{"Темп-ра.,её шаг, число", "1.1", "0.2", "300", "30"}},                            // row 3
    {{"повт.,Шаг измер.m,Е,А", "zpovt<=6", "mdelta,оед", "Е,кГ/мм*мм", "Н,kДж/моль"}},  // row 4
    {{"Мод.Юнга,Эн.актив.рел.", "1", "0.03", "10000", "40"}},                           // row 5
    {{"Усл.остан.расч:отн.удл.,", "delta,оед", "1<Vлок/Vo<N", "№цикла ост.",
      "Ткривой, К"}},                                                                      // row 6
    {{"Лок.скор.,Циклы; и Ткр", "0.5", "15", "1400", "300"}},                              // row 7
    {{"Хар-ки образа кривой", "Amах,1/сек", "Aмин,1/сек", "epsmax<2000", "epsmin,оед*"}},  // row 8
    {{"рел-ции Aeps при Ткрив", "3000", "0.01", "1000", "10"}},                            // row 9
    {{"Параметры Аномалии", "-+Ampl,разы", "Krut,1/оед*с", "полож.аном.", "смещ.аном."}},  // row 10
    {{"крив.релаксации Aeps", "0.4", "0.01", "250", "40"}},                                // row 11
}};

// The cells that hold real defaults, which follow the decimal separator.
struct TRealCell {
  // Columns count from 0, with the caption column first, so values start at column 1.
  int Column;
  int Row;
  // The text expected under a comma separator; whole numbers such as "300" read the same either
  // way.
  const char* WithComma;
};
constexpr TRealCell RealCells[] = {{1, 3, "1,1"},  {2, 3, "0,2"},   {3, 3, "300"},  {4, 3, "30"},
                                   {2, 5, "0,03"}, {3, 5, "10000"}, {4, 5, "40"},   {1, 7, "0,5"},
                                   {2, 7, "15"},   {1, 9, "3000"},  {2, 9, "0,01"}, {1, 11, "0,4"},
                                   {2, 11, "0,01"}};

// Sets the separator first, since FillDefaults writes the real values with the one in force at
// that moment.
TBoard DefaultBoard(char separator) {
  TBoard board;
  board.SetDecimalSeparator(separator);
  board.FillDefaults();
  return board;
}

// The copy is indexed [row][column], whereas Cell takes the column first.
std::array<TRow, BoardRows> Rows(const TBoard& board) {
  std::array<TRow, BoardRows> rows;
  for (int r = 0; r < BoardRows; ++r)
    for (int c = 0; c < BoardColumns; ++c) rows[r][c] = board.Cell(c, r);
  return rows;
}

// ---------------------------------------------------------------------------------------------
// Defaults

TEST(Board, FillDefaultsWritesEveryCell) {
  const TBoard board = DefaultBoard('.');
  for (int r = 0; r < BoardRows; ++r)
    for (int c = 0; c < BoardColumns; ++c)
      EXPECT_EQ(board.Cell(c, r), DefaultsWithPoint[r][c]) << "cell (" << c << "," << r << ")";
}

TEST(Board, RealDefaultsFollowTheCommaSeparator) {
  const TBoard board = DefaultBoard(',');
  // Starts from the texts with a point and changes the listed cells only. Captions that contain
  // commas or points must therefore come out the same under both separators.
  std::array<TRow, BoardRows> expected = DefaultsWithPoint;
  for (const TRealCell& cell : RealCells) expected[cell.Row][cell.Column] = cell.WithComma;
  for (int r = 0; r < BoardRows; ++r)
    for (int c = 0; c < BoardColumns; ++c)
      EXPECT_EQ(board.Cell(c, r), expected[r][c]) << "cell (" << c << "," << r << ")";
}

// Edits a value, blanks a caption and moves a row, so restoring means rewriting all texts at their
// original positions, not just filling in what is empty.
TEST(Board, FillDefaultsRestoresEditedCells) {
  TBoard board = DefaultBoard('.');
  board.SetCell(1, 1, "x");
  board.SetCell(0, 0, "");
  board.MoveRow(3, 1);
  board.FillDefaults();
  EXPECT_EQ(Rows(board), DefaultsWithPoint);
}

// A new board holds no defaults until FillDefaults is called.
TEST(Board, StartsEmpty) {
  const TBoard board;
  for (int r = 0; r < BoardRows; ++r)
    for (int c = 0; c < BoardColumns; ++c) EXPECT_EQ(board.Cell(c, r), "");
}

// ---------------------------------------------------------------------------------------------
// Reading cells

struct TIntegerCell {
  int Column;
  int Row;
  // The width is fixed at 32 bits.
  std::int32_t Value;
};

TEST(Board, IntegerDefaultsConvert) {
  // These defaults have no fraction, so the loop expects the same numbers with either separator.
  const TIntegerCell cells[] = {{1, 1, 5},    {2, 1, 46},   {3, 1, 20},   {4, 1, 40},
                                {1, 5, 1},    {3, 7, 1400}, {3, 9, 1000}, {4, 9, 10},
                                {3, 11, 250}, {4, 11, 40},  {4, 5, 40}};
  for (char separator : {'.', ','}) {
    const TBoard board = DefaultBoard(separator);
    for (const TIntegerCell& cell : cells)
      EXPECT_EQ(board.ReadInteger(cell.Column, cell.Row), cell.Value)
          << "(" << cell.Column << "," << cell.Row << ") with '" << separator << "'";
  }
}

TEST(Board, RealDefaultsConvertWithTheirOwnSeparator) {
  struct TCase {
    int Column, Row;
    double Value;
  };
  // Compared without tolerance: the text "1.1" or "1,1" must convert to the very double that the
  // literal 1.1 stands for.
  const TCase cells[] = {{1, 3, 1.1},   {2, 3, 0.2},  {3, 3, 300},  {4, 3, 30},   {2, 5, 0.03},
                         {3, 5, 10000}, {4, 5, 40},   {1, 7, 0.5},  {2, 7, 15},   {4, 7, 300},
                         {1, 9, 3000},  {2, 9, 0.01}, {1, 11, 0.4}, {2, 11, 0.01}};
  for (char separator : {'.', ','}) {
    const TBoard board = DefaultBoard(separator);
    for (const TCase& cell : cells)
      EXPECT_EQ(board.ReadReal(cell.Column, cell.Row), cell.Value)
          << "(" << cell.Column << "," << cell.Row << ") with '" << separator << "'";
  }
}

TEST(Board, ARealWithTheOtherSeparatorDoesNotConvert) {
  // Changing the separator after filling does not rewrite the cells: the text stays "1.1" while
  // reading now expects a comma. The second half does the same the other way round.
  TBoard board = DefaultBoard('.');
  board.SetDecimalSeparator(',');
  EXPECT_EQ(ErrorText([&] { board.ReadReal(1, 3); }), "'1.1' is not a valid floating point value");
  TBoard comma = DefaultBoard(',');
  comma.SetDecimalSeparator('.');
  EXPECT_EQ(ErrorText([&] { comma.ReadReal(1, 3); }), "'1,1' is not a valid floating point value");
}

// Nothing is remembered from an earlier read: each SetCell is followed by a conversion of the new
// text. Together the steps fix which spellings each reader takes.
TEST(Board, ReadsConvertTheTextStandingThereNow) {
  TBoard board = DefaultBoard('.');
  // Leading blanks are accepted for an integer.
  board.SetCell(4, 1, " 40");
  EXPECT_EQ(board.ReadInteger(4, 1), 40);
  // A dollar sign introduces hexadecimal: $28 is 2 * 16 + 8 = 40.
  board.SetCell(4, 1, "$28");
  EXPECT_EQ(board.ReadInteger(4, 1), 40);
  // A trailing blank is refused for an integer, although the real reader below accepts "3000 ".
  board.SetCell(4, 1, "40 ");
  EXPECT_EQ(ErrorText([&] { board.ReadInteger(4, 1); }), "'40 ' is not a valid integer value");
  board.SetCell(4, 1, "1e3");
  EXPECT_EQ(ErrorText([&] { board.ReadInteger(4, 1); }), "'1e3' is not a valid integer value");
  // An exponent is valid for a real, so the text just refused as an integer reads as 1000 here.
  board.SetCell(1, 9, "1e3");
  EXPECT_EQ(board.ReadReal(1, 9), 1000);
  board.SetCell(1, 9, "3000 ");
  EXPECT_EQ(board.ReadReal(1, 9), 3000);
  // An empty cell is an error and does not count as zero.
  board.SetCell(1, 9, "");
  EXPECT_EQ(ErrorText([&] { board.ReadReal(1, 9); }), "'' is not a valid floating point value");
  board.SetCell(4, 5, "40.5");
  EXPECT_EQ(ErrorText([&] { board.ReadInteger(4, 5); }), "'40.5' is not a valid integer value");
}

// The grid has 5 columns and 12 rows, so column 5 and row 12 are the first positions outside.
// Reading, writing and moving all throw instead of clamping.
TEST(Board, CellsOutsideTheGridAreRejected) {
  TBoard board;
  EXPECT_THROW(board.Cell(5, 0), std::out_of_range);
  EXPECT_THROW(board.Cell(0, 12), std::out_of_range);
  EXPECT_THROW(board.Cell(-1, 0), std::out_of_range);
  EXPECT_THROW(board.SetCell(0, -1, "x"), std::out_of_range);
  EXPECT_THROW(board.MoveRow(0, 12), std::out_of_range);
}

// Only a difference is asked for, not a step of one, so callers may compare revisions for equality
// but not count changes with them.
TEST(Board, RevisionMovesOnWithEveryCellChange) {
  TBoard board;
  const std::uint64_t start = board.Revision();
  board.SetCell(1, 1, "7");
  const std::uint64_t afterSet = board.Revision();
  EXPECT_NE(afterSet, start);
  board.MoveRow(1, 2);
  EXPECT_NE(board.Revision(), afterSet);
}

// ---------------------------------------------------------------------------------------------
// Moving rows

struct TMoveCase {
  // The row to move, by its position before the move.
  int From;
  // The position at which the row stands after the move.
  int To;
  std::array<int, BoardRows> Order;  // old row now standing at each position
};

class BoardMoveRow : public testing::TestWithParam<TMoveCase> {};

// Moving takes the row out and puts it in so that it ends at To. For 3 to 1 the order becomes 0,
// 3, 1, 2, 4 and so on: old rows 1 and 2 slip down by one and the rest stay.
TEST_P(BoardMoveRow, TheWholeRowMovesAndTheRowsBetweenShiftByOne) {
  TBoard board = DefaultBoard('.');
  board.MoveRow(GetParam().From, GetParam().To);
  for (int r = 0; r < BoardRows; ++r) {
    // Each position is compared with the default texts of the old row expected there, in all
    // columns, so a row that moved only in part would fail.
    const int old = GetParam().Order[r];
    for (int c = 0; c < BoardColumns; ++c)
      EXPECT_EQ(board.Cell(c, r), DefaultsWithPoint[old][c]) << "cell (" << c << "," << r << ")";
  }
}

// Covers moves up and down, across the full height in both directions, between neighbours, and
// onto the row itself, which must change nothing.
INSTANTIATE_TEST_SUITE_P(Board, BoardMoveRow,
                         testing::Values(TMoveCase{3, 1, {0, 3, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11}},
                                         TMoveCase{1, 4, {0, 2, 3, 4, 1, 5, 6, 7, 8, 9, 10, 11}},
                                         TMoveCase{11, 0, {11, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
                                         TMoveCase{0, 11, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0}},
                                         TMoveCase{5, 6, {0, 1, 2, 3, 4, 6, 5, 7, 8, 9, 10, 11}},
                                         TMoveCase{7, 7, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}}));

// Readers address cells by position, not by meaning. Once row 3 stands at position 1, the address
// of the diameter holds the rate "1.1", which is no integer.
TEST(Board, AfterMovingTheRateRowUpTheDiameterCellNoLongerConverts) {
  TBoard board = DefaultBoard('.');
  board.MoveRow(3, 1);
  EXPECT_EQ(board.Cell(1, 1), "1.1");
  EXPECT_EQ(ErrorText([&] { board.ReadInteger(1, 1); }), "'1.1' is not a valid integer value");
  EXPECT_EQ(board.ReadInteger(1, 2), 5);  // the geometry row, one lower now
}

}  // namespace
}  // namespace necksim
