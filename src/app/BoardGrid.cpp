// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/BoardGrid.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <cstdlib>
#include <vector>

#include "app/BoardModel.h"

namespace necksim {

namespace {
constexpr int BorderReach = 2;  // how near a row's lower border a press starts resizing, pixels
}  // namespace

QKeySequence OpenShortcut() {
  return QKeySequence(Qt::CTRL | Qt::Key_O);
}

QKeySequence SaveParametersShortcut() {
  return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S);
}

QKeySequence ReplayShortcut() {
  return QKeySequence(Qt::CTRL | Qt::Key_R);
}

// The model is created without a parent because the grid does not exist yet; the base class
// constructor makes itself the parent and so takes ownership.
TBoardGrid::TBoardGrid(TProgram& program, QWidget* parent)
    : TBoardGrid(new TBoardModel(program, nullptr), parent) {}

TBoardGrid::TBoardGrid(TBoardModel* model, QWidget* parent)
    : TBoardGridView(model, parent), EditableModel(model) {
  // Replaces the NoEditTriggers the base constructor has set, which is what makes this grid
  // editable.
  setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                  QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
  // A note about a failed conversion says nothing once the text it was about changed.
  connect(model, &QAbstractItemModel::dataChanged, this,
          [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
            // The note goes when its cell lies inside the changed rectangle. Without a note both
            // coordinates are -1, which matches no real cell.
            if (NoteRow >= topLeft.row() && NoteRow <= bottomRight.row() &&
                NoteColumn >= topLeft.column() && NoteColumn <= bottomRight.column())
              ClearCellNote();
          });
}

void TBoardGrid::MoveRow(int from, int to) {
  // A row outside the board is ignored before anything changes, so contents and heights cannot get
  // out of step.
  if (!TBoard::IsCell(0, from) || !TBoard::IsCell(0, to)) return;
  EditableModel->MoveRow(from, to);
  MoveRowHeight(from, to);
}

void TBoardGrid::MoveRowHeight(int from, int to) {
  if (!TBoard::IsCell(0, from) || !TBoard::IsCell(0, to)) return;
  // All heights are read before any is set. Erasing first and then inserting at `to` gives the
  // final position in both directions: with heights a b c d, moving 0 to 2 leaves b c d, then b c
  // a d.
  std::vector<int> heights;
  for (int row = 0; row < BoardRows; ++row) heights.push_back(RowHeight(row));
  const int moved = heights[static_cast<std::size_t>(from)];
  heights.erase(heights.begin() + from);
  heights.insert(heights.begin() + to, moved);
  for (int row = 0; row < BoardRows; ++row)
    SetRowHeight(row, heights[static_cast<std::size_t>(row)]);
}

void TBoardGrid::CommitEdit() {
  if (state() != QAbstractItemView::EditingState) return;
  if (QWidget* editor = indexWidget(currentIndex())) {
    // The text has to be committed before the editor is closed, since closing alone does not write
    // it to the model.
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
  }
}

void TBoardGrid::ShowCellNote(int column, int row, const QString& note) {
  const QModelIndex index = EditableModel->index(row, column);
  // An invalid cell or an empty text leaves an earlier note as it is; ClearCellNote is the way to
  // remove one.
  if (!index.isValid() || note.isEmpty()) return;
  // Kept because the tip shown below disappears by itself; viewportEvent uses these fields to show
  // the note again when the mouse rests on the cell.
  Note = note;
  NoteColumn = column;
  NoteRow = row;
  const QRect cell = visualRect(index);
  QToolTip::showText(viewport()->mapToGlobal(cell.bottomLeft()), Note, viewport(), cell);
}

void TBoardGrid::ClearCellNote() {
  Note.clear();
  NoteColumn = NoteRow = -1;
}

bool TBoardGrid::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::ToolTip && !Note.isEmpty()) {
    const auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = indexAt(help->pos());
    // Only the noted cell is handled here; tips of other cells take the usual path through the
    // base class.
    if (index.isValid() && index.column() == NoteColumn && index.row() == NoteRow) {
      const QString tip = index.data(Qt::ToolTipRole).toString();
      QToolTip::showText(help->globalPos(),
                         tip.isEmpty() ? Note : Note + QStringLiteral("\n\n") + tip, viewport(),
                         visualRect(index));
      return true;
    }
  }
  return TBoardGridView::viewportEvent(event);
}

void TBoardGrid::SelectCell(int column, int row) {
  const QModelIndex index = EditableModel->index(row, column);
  // Coordinates outside the board leave the selection and the focus unchanged.
  if (!index.isValid()) return;
  setCurrentIndex(index);
  selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
  scrollTo(index);
  setFocus(Qt::OtherFocusReason);
}

int TBoardGrid::BorderRowAt(const QPoint& position) const {
  // Rows are resized from column 0 alone, so a border elsewhere does not count.
  if (columnAt(position.x()) != 0) return -1;
  for (int row = 0; row < BoardRows; ++row) {
    // For a row at y 0 with a height of 16 the line is at 16, and a mouse from 14 to 18 hits it.
    // Where low rows put two borders within reach, the upper row wins.
    const int line = rowViewportPosition(row) + rowHeight(row) - GridLine;
    if (std::abs(position.y() - line) <= BorderReach) return row;
  }
  return -1;
}

int TBoardGrid::DropRowAt(int y) const {
  // Above the viewport means row 0 and below the last row means the last one, so a drag past
  // either end still has a target.
  if (y < 0) return 0;
  const int row = rowAt(y);
  return row < 0 ? BoardRows - 1 : row;
}

void TBoardGrid::mousePressEvent(QMouseEvent* event) {
  const QPoint position = event->position().toPoint();
  // Presses outside column 0 keep the normal selecting and editing. Those in column 0 do not reach
  // the base class, so dragging a row does not select cells.
  if (event->button() != Qt::LeftButton || columnAt(position.x()) != 0) {
    TBoardGridView::mousePressEvent(event);
    return;
  }
  // The border is tested first because its reach lies over the rows as well; the other way round a
  // press there would start a move and no resize could begin.
  if (const int border = BorderRowAt(position); border >= 0) {
    Drag = TDrag::Sizing;
    DragRow = border;
  } else if (const int row = rowAt(position.y()); row >= 0) {
    Drag = TDrag::Moving;
    DragRow = DropRow = row;
  }
  // columnAt looks at x alone, so a press below the last row also gets here, with no drag started.
  event->accept();
}

void TBoardGrid::mouseMoveEvent(QMouseEvent* event) {
  const QPoint position = event->position().toPoint();
  switch (Drag) {
    case TDrag::Sizing:
      // The bottom edge follows the mouse. SetRowHeight enforces the minimum, so pulling above the
      // row's top leaves a height of 1 instead of a negative one.
      SetRowHeight(DragRow, position.y() - rowViewportPosition(DragRow) + 1 - GridLine);
      return;
    case TDrag::Moving:
      DropRow = DropRowAt(position.y());
      // The landing line is drawn by paintEvent from DropRow, so a new target needs a repaint.
      viewport()->update();
      return;
    case TDrag::None:
      break;
  }
  // The cursor changes only while no button is down. Such moves arrive because the base
  // constructor turns mouse tracking on.
  if (event->buttons() == Qt::NoButton) {
    if (BorderRowAt(position) >= 0)
      viewport()->setCursor(Qt::SplitVCursor);
    else
      viewport()->unsetCursor();
  }
  TBoardGridView::mouseMoveEvent(event);
}

void TBoardGrid::mouseReleaseEvent(QMouseEvent* event) {
  if (Drag == TDrag::None || event->button() != Qt::LeftButton) {
    TBoardGridView::mouseReleaseEvent(event);
    return;
  }
  if (Drag == TDrag::Moving) {
    // The target is taken from the release position, not from the last move event. Releasing on
    // the row's own place changes nothing.
    const int to = DropRowAt(event->position().toPoint().y());
    if (to != DragRow) MoveRow(DragRow, to);
  }
  // Both kinds of drag end here; a resize was already applied while the mouse moved. The repaint
  // below then removes the landing line.
  Drag = TDrag::None;
  DragRow = DropRow = -1;
  viewport()->update();
  event->accept();
}

void TBoardGrid::paintEvent(QPaintEvent* event) {
  // The cells are painted first so that the landing line lies on top of them.
  TBoardGridView::paintEvent(event);
  if (Drag != TDrag::Moving || DropRow == DragRow) return;
  // Where the dragged row will land: a line on the far edge of the row under the mouse.
  const int top = rowViewportPosition(DropRow);
  // Dragging row 2 onto row 5 puts the line at the bottom of row 5, because the rows between move
  // up; dragging row 5 onto row 2 puts it at the top of row 2.
  const int y = DropRow < DragRow ? top : top + rowHeight(DropRow) - 2;
  QPainter painter(viewport());
  painter.fillRect(QRect(0, y, viewport()->width(), 2), Qt::black);
}

void TBoardGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
  // Tab in an open editor ends the edit and leaves the board, as Tab does without an editor,
  // instead of opening the next cell.
  if (hint == QAbstractItemDelegate::EditNextItem ||
      hint == QAbstractItemDelegate::EditPreviousItem) {
    // The hint is replaced so that the base class closes the editor without opening a neighbouring
    // cell; the focus then moves forward for Tab and backward for Shift+Tab.
    TBoardGridView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    focusNextPrevChild(hint == QAbstractItemDelegate::EditNextItem);
    return;
  }
  TBoardGridView::closeEditor(editor, hint);
}

void TBoardGrid::contextMenuEvent(QContextMenuEvent* event) {
  // The shortcuts belong to the window; the menu's items only show them.
  QMenu menu(this);
  QAction* open = menu.addAction(QStringLiteral("Открыть…"));
  open->setShortcut(OpenShortcut());
  QAction* saveRun = menu.addAction(QStringLiteral("Сохранить параметры…"));
  saveRun->setShortcut(SaveParametersShortcut());
  QAction* replay = menu.addAction(QStringLiteral("Воспроизвести…"));
  replay->setShortcut(ReplayShortcut());
  menu.addSeparator();
  const QAction* restore = menu.addAction(QStringLiteral("Восстановить значения по умолчанию"));
  // Blocks until the menu closes and gives null when it was dismissed. The pointers compared below
  // belong to the menu, which lives until this method returns.
  const QAction* chosen = menu.exec(event->globalPos());
  if (chosen == nullptr) return;
  if (chosen == open) emit OpenRequested();
  if (chosen == saveRun) emit SaveParametersRequested();
  if (chosen == replay) emit ReplayRequested();
  if (chosen == restore) emit RestoreDefaultsRequested();
}

}  // namespace necksim
