// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The parameter board's grid: 5 columns by 12 rows, no headers, column 0 fixed (button-face
// colour, not selectable) with the group titles. Cells of columns 1 to 4 are edited in place; a
// row is moved by dragging its column-0 cell and resized by dragging its lower border there.
//
// Heights and widths here are the board's own: the cell without its one-pixel grid line. A Qt
// section holds its grid line, so each section is one pixel larger than the board's size.

#include <QTableView>
#include <array>

#include "display/Board.h"

namespace necksim {

class TBoardModel;

class TBoardGrid : public QTableView {
  Q_OBJECT

 public:
  TBoardGrid(const TBoard& board, TBoard* editable, QWidget* parent);

  TBoardModel* Model() const { return BoardModel; }
  // The board's row `from` goes to position `to`, with its height; the rows between shift by one.
  void MoveRow(int from, int to);
  int RowHeight(int row) const;
  void SetRowHeight(int row, int height);
  int ColumnWidth(int column) const;
  void Sync();
  // Ends an open cell edit, writing its text into the board.
  void CommitEdit();

 signals:
  void RestoreDefaultsRequested();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

 private:
  enum class TDrag { None, Moving, Sizing };
  int BorderRowAt(const QPoint& position) const;  // row whose lower border is under the mouse
  int DropRowAt(int y) const;

  TBoardModel* BoardModel;
  TDrag Drag = TDrag::None;
  int DragRow = -1;
  int DropRow = -1;
};

}  // namespace necksim
