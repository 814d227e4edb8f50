// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/BoardGrid.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "app/BoardModel.h"
#include "app/Look.h"

namespace necksim {

namespace {
constexpr int GridLine = 1;      // pixels
constexpr int BorderReach = 2;   // how near a row's lower border a press starts resizing, pixels
constexpr int MinRowHeight = 1;  // pixels, grid line excluded

// Cells as the board draws them: text 2 pixels from the left, clipped to its cell, the fixed
// column always in the button-face colour, and no frame around the in-place editor.
class TBoardDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    const bool fixed = index.column() == 0;
    const bool selected = !fixed && option.state.testFlag(QStyle::State_Selected);
    const QPalette& palette = option.palette;
    painter->save();
    painter->setClipRect(option.rect);
    painter->fillRect(option.rect, fixed      ? ToQColor(clBtnFace)
                                   : selected ? palette.color(QPalette::Highlight)
                                              : palette.color(QPalette::Base));
    painter->setPen(selected ? palette.color(QPalette::HighlightedText) : QColor(Qt::black));
    painter->setFont(option.font);
    painter->drawText(option.rect.adjusted(2, 0, -1, 0),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      index.data(Qt::DisplayRole).toString());
    painter->restore();
  }

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override {
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto* line = qobject_cast<QLineEdit*>(editor)) line->setFrame(false);
    return editor;
  }
};
}  // namespace

TBoardGrid::TBoardGrid(const TBoard& board, TBoard* editable, QWidget* parent)
    : QTableView(parent), BoardModel(new TBoardModel(board, editable, this)) {
  setModel(BoardModel);
  setItemDelegate(new TBoardDelegate(this));
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  setLineWidth(2);
  horizontalHeader()->hide();
  verticalHeader()->hide();
  for (QHeaderView* header : {horizontalHeader(), verticalHeader()}) {
    header->setMinimumSectionSize(MinRowHeight + GridLine);
    header->setSectionResizeMode(QHeaderView::Fixed);
  }
  for (int column = 0; column < BoardColumns; ++column)
    setColumnWidth(column, (column == 0 ? 125 : 70) + GridLine);
  for (int row = 0; row < BoardRows; ++row) SetRowHeight(row, row == 5 ? 15 : 16);
  setShowGrid(true);
  setGridStyle(Qt::SolidLine);
  setWordWrap(false);
  setTabKeyNavigation(false);  // Tab leaves the board for the next control
  setSelectionMode(QAbstractItemView::ContiguousSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setEditTriggers(editable != nullptr
                      ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked
                      : QAbstractItemView::NoEditTriggers);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  viewport()->setMouseTracking(true);
  setCurrentIndex(BoardModel->index(0, 1));
}

void TBoardGrid::MoveRow(int from, int to) {
  if (!BoardModel->Editable() || !TBoard::IsCell(0, from) || !TBoard::IsCell(0, to)) return;
  std::vector<int> heights;
  for (int row = 0; row < BoardRows; ++row) heights.push_back(RowHeight(row));
  const int moved = heights[static_cast<std::size_t>(from)];
  heights.erase(heights.begin() + from);
  heights.insert(heights.begin() + to, moved);
  BoardModel->MoveRow(from, to);
  for (int row = 0; row < BoardRows; ++row)
    SetRowHeight(row, heights[static_cast<std::size_t>(row)]);
}

int TBoardGrid::RowHeight(int row) const {
  return rowHeight(row) - GridLine;
}

void TBoardGrid::SetRowHeight(int row, int height) {
  setRowHeight(row, std::max(height, MinRowHeight) + GridLine);
}

int TBoardGrid::ColumnWidth(int column) const {
  return columnWidth(column) - GridLine;
}

void TBoardGrid::Sync() {
  BoardModel->Sync();
}

void TBoardGrid::CommitEdit() {
  if (state() != QAbstractItemView::EditingState) return;
  if (QWidget* editor = indexWidget(currentIndex())) {
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
  }
}

int TBoardGrid::BorderRowAt(const QPoint& position) const {
  if (columnAt(position.x()) != 0) return -1;
  for (int row = 0; row < BoardRows; ++row) {
    const int line = rowViewportPosition(row) + rowHeight(row) - GridLine;
    if (std::abs(position.y() - line) <= BorderReach) return row;
  }
  return -1;
}

int TBoardGrid::DropRowAt(int y) const {
  if (y < 0) return 0;
  const int row = rowAt(y);
  return row < 0 ? BoardRows - 1 : row;
}

void TBoardGrid::mousePressEvent(QMouseEvent* event) {
  const QPoint position = event->position().toPoint();
  if (event->button() != Qt::LeftButton || columnAt(position.x()) != 0 || !BoardModel->Editable()) {
    QTableView::mousePressEvent(event);
    return;
  }
  if (const int border = BorderRowAt(position); border >= 0) {
    Drag = TDrag::Sizing;
    DragRow = border;
  } else if (const int row = rowAt(position.y()); row >= 0) {
    Drag = TDrag::Moving;
    DragRow = DropRow = row;
  }
  event->accept();
}

void TBoardGrid::mouseMoveEvent(QMouseEvent* event) {
  const QPoint position = event->position().toPoint();
  switch (Drag) {
    case TDrag::Sizing:
      SetRowHeight(DragRow, position.y() - rowViewportPosition(DragRow) + 1 - GridLine);
      return;
    case TDrag::Moving:
      DropRow = DropRowAt(position.y());
      viewport()->update();
      return;
    case TDrag::None:
      break;
  }
  if (event->buttons() == Qt::NoButton && BoardModel->Editable()) {
    if (BorderRowAt(position) >= 0)
      viewport()->setCursor(Qt::SplitVCursor);
    else
      viewport()->unsetCursor();
  }
  QTableView::mouseMoveEvent(event);
}

void TBoardGrid::mouseReleaseEvent(QMouseEvent* event) {
  if (Drag == TDrag::None || event->button() != Qt::LeftButton) {
    QTableView::mouseReleaseEvent(event);
    return;
  }
  if (Drag == TDrag::Moving) {
    const int to = DropRowAt(event->position().toPoint().y());
    if (to != DragRow) MoveRow(DragRow, to);
  }
  Drag = TDrag::None;
  DragRow = DropRow = -1;
  viewport()->update();
  event->accept();
}

void TBoardGrid::paintEvent(QPaintEvent* event) {
  QTableView::paintEvent(event);
  if (Drag != TDrag::Moving || DropRow == DragRow) return;
  // Where the dragged row will land: a line on the far edge of the row under the mouse.
  const int top = rowViewportPosition(DropRow);
  const int y = DropRow < DragRow ? top : top + rowHeight(DropRow) - 2;
  QPainter painter(viewport());
  painter.fillRect(QRect(0, y, viewport()->width(), 2), Qt::black);
}

void TBoardGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
  // Tab in an open editor ends the edit and leaves the board, as Tab does without an editor,
  // instead of opening the next cell.
  if (hint == QAbstractItemDelegate::EditNextItem ||
      hint == QAbstractItemDelegate::EditPreviousItem) {
    QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    focusNextPrevChild(hint == QAbstractItemDelegate::EditNextItem);
    return;
  }
  QTableView::closeEditor(editor, hint);
}

void TBoardGrid::contextMenuEvent(QContextMenuEvent* event) {
  if (!BoardModel->Editable()) return;
  QMenu menu(this);
  const QAction* restore = menu.addAction(QStringLiteral("Восстановить значения по умолчанию"));
  if (menu.exec(event->globalPos()) == restore) emit RestoreDefaultsRequested();
}

}  // namespace necksim
