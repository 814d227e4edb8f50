// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "display/Board.h"
#include "display/BoardCells.h"

namespace necksim {
namespace {

// Holds the BoardCells table against the board it describes. The first test checks addresses and
// names for form and uniqueness, the second fills a board and compares captions and converted
// defaults with the table, and the third pins look-ups and ranges that other code relies on by
// name.
TEST(TBoardCellsTest, EveryValueCellOfTheBoardIsInTheTableOnce) {
  std::set<std::pair<int, int>> addresses;
  std::set<std::string_view> names;
  for (const TBoardCell& cell : BoardCells) {
    EXPECT_TRUE(TBoard::IsCell(cell.Address.Column, cell.Address.Row)) << cell.Name;
    EXPECT_EQ(cell.Address.Row % 2, 1) << cell.Name << ": values stand in the odd rows";
    EXPECT_GE(cell.Address.Column, 1) << cell.Name;
    // Sets drop duplicates silently, so a repeated address or name shows up below as a set smaller
    // than the table.
    addresses.insert({cell.Address.Column, cell.Address.Row});
    names.insert(cell.Name);
  }
  EXPECT_EQ(addresses.size(), BoardCells.size());
  EXPECT_EQ(names.size(), BoardCells.size());
}

// The captions and defaults the first activation writes are the table's, with either separator.
TEST(TBoardCellsTest, TheBoardShowsTheTableCaptionsAndDefaults) {
  for (char separator : {'.', ','}) {
    TBoard board;
    // The separator has to be set before the defaults are written, because real values are written
    // with it.
    board.SetDecimalSeparator(separator);
    board.FillDefaults();
    for (const TBoardCell& cell : BoardCells) {
      const auto [column, row] = cell.Address;
      EXPECT_EQ(board.Cell(column, row - 1), cell.Caption) << cell.Name;
      // The table's Reader picks the conversion, so a cell marked with the wrong kind would fail
      // here or read another value.
      if (cell.Reader == TCellReader::Integer)
        EXPECT_EQ(board.ReadInteger(cell.Address), cell.Default) << cell.Name;
      else
        EXPECT_EQ(board.ReadReal(cell.Address), cell.Default) << cell.Name;
    }
  }
}

TEST(TBoardCellsTest, LookUpByNameAndAddress) {
  EXPECT_EQ(Cells::LoadingRate, (TCellAddress{1, 3}));
  EXPECT_EQ(Cells::Shift, (TCellAddress{4, 11}));
  ASSERT_NE(FindBoardCell("CycleLimit"), nullptr);
  EXPECT_EQ(FindBoardCell("CycleLimit")->Address, (TCellAddress{3, 7}));
  EXPECT_EQ(FindBoardCell("cyclelimit"), nullptr);        // names are case-sensitive
  EXPECT_EQ(FindBoardCell(TCellAddress{1, 2}), nullptr);  // a caption
  EXPECT_EQ(FindBoardCell(TCellAddress{0, 1}), nullptr);  // a group title
  // The two refusals of the commands are the table's ranges.
  EXPECT_EQ(FindBoardCell("SectionCount")->Min, 2);
  EXPECT_EQ(FindBoardCell("SectionCount")->Max, 200);
  EXPECT_EQ(FindBoardCell("epsmax")->Max, 2000);
}

}  // namespace
}  // namespace necksim
