// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The parameter board's editable grid, built on the grid that only shows it: cells of columns 1
// to 4 are edited in place; a row is moved by dragging its column-0 cell and resized by dragging
// its lower border there; a right click offers to restore the defaults.

#include "app/BoardGridView.h"

namespace necksim {

class TBoardModel;

class TBoardGrid : public TBoardGridView {
  Q_OBJECT

 public:
  TBoardGrid(TBoard& board, QWidget* parent);

  TBoardModel* Model() const { return EditableModel; }
  // The board's row `from` goes to position `to`, with its height; the rows between shift by one.
  void MoveRow(int from, int to);
  // Ends an open cell edit, writing its text into the board.
  void CommitEdit();
  // Makes a value cell the current, selected one and gives the grid the focus (the cell whose
  // text a command failed to convert).
  void SelectCell(int column, int row);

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
  TBoardGrid(TBoardModel* model, QWidget* parent);
  enum class TDrag { None, Moving, Sizing };
  int BorderRowAt(const QPoint& position) const;  // row whose lower border is under the mouse
  int DropRowAt(int y) const;

  TBoardModel* EditableModel;
  TDrag Drag = TDrag::None;
  int DragRow = -1;
  int DropRow = -1;
};

}  // namespace necksim
