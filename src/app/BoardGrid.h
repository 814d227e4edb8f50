// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The parameter board's editable grid, built on the grid that only shows it: cells of columns 1
// to 4 are edited in place; a row is moved by dragging its column-0 cell and resized by dragging
// its lower border there; a right click offers the window's file commands ("Открыть…",
// "Сохранить параметры…", "Воспроизвести…") and restoring the defaults.

#include <QKeySequence>

#include "app/BoardGridView.h"
#include "simulation/Program.h"

namespace necksim {

// The window's shortcuts for the file commands of the board's menu: Ctrl+O, Ctrl+Shift+S, Ctrl+R.
QKeySequence OpenShortcut();
QKeySequence SaveParametersShortcut();
QKeySequence ReplayShortcut();

class TBoardModel;

class TBoardGrid : public TBoardGridView {
  Q_OBJECT

 public:
  // Edits go into `program` through its doors (recorded as its actions).
  TBoardGrid(TProgram& program, QWidget* parent);

  TBoardModel* Model() const { return EditableModel; }
  // The board's row `from` goes to position `to`, with its height; the rows between shift by one.
  void MoveRow(int from, int to);
  // Only the heights follow such a move (the board's row was moved already, by a replay).
  void MoveRowHeight(int from, int to);
  // Ends an open cell edit, writing its text into the board.
  void CommitEdit();
  // Makes a value cell the current, selected one and gives the grid the focus (the cell whose
  // text a command failed to convert).
  void SelectCell(int column, int row);
  // A note at a value cell (where a command failed): shown at once as the cell's tool tip and
  // put before the cell's own tip until the cell's text changes or the note is cleared.
  void ShowCellNote(int column, int row, const QString& note);
  void ClearCellNote();
  QString CellNote() const { return Note; }

 signals:
  // The context menu's items; the window carries them out.
  void OpenRequested();
  void SaveParametersRequested();
  void ReplayRequested();
  void RestoreDefaultsRequested();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
  bool viewportEvent(QEvent* event) override;

 private:
  TBoardGrid(TBoardModel* model, QWidget* parent);
  enum class TDrag { None, Moving, Sizing };
  int BorderRowAt(const QPoint& position) const;  // row whose lower border is under the mouse
  int DropRowAt(int y) const;

  TBoardModel* EditableModel;
  TDrag Drag = TDrag::None;
  int DragRow = -1;
  int DropRow = -1;
  QString Note;
  int NoteColumn = -1;
  int NoteRow = -1;
};

}  // namespace necksim
