// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The parameter board's grid as it is drawn: 5 columns by 12 rows, no headers, column 0 fixed
// (button-face colour, not selectable) with the group titles, tips on the value cells. This grid
// only shows the board; TBoardGrid builds editing, row moves and the board's menu on it.
//
// Heights and widths here are the board's own: the cell without its one-pixel grid line. A Qt
// section holds its grid line, so each section is one pixel larger than the board's size.

#include <QTableView>

#include "display/Board.h"

namespace necksim {

class TBoardModelView;

class TBoardGridView : public QTableView {
  Q_OBJECT

 public:
  TBoardGridView(const TBoard& board, QWidget* parent);

  TBoardModelView* Model() const { return BoardModel; }
  int RowHeight(int row) const;
  void SetRowHeight(int row, int height);
  // The heights the grid is made with: 16 pixels a row, row 5 15.
  void SetFirstRowHeights();
  int ColumnWidth(int column) const;
  void Sync();

 protected:
  static constexpr int GridLine = 1;  // pixels
  // Takes ownership of `model`, which must not have a parent yet.
  TBoardGridView(TBoardModelView* model, QWidget* parent);

 private:
  TBoardModelView* BoardModel;
};

}  // namespace necksim
