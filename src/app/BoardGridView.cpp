// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/BoardGridView.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>
#include <algorithm>

#include "app/BoardModelView.h"
#include "app/Look.h"

namespace necksim {

namespace {
// Also the floor SetRowHeight applies, so a row cannot shrink to nothing and lose the border it is
// resized by.
constexpr int MinRowHeight = 1;  // pixels, grid line excluded

// Cells as the board draws them: text 2 pixels from the left, clipped to its cell, the fixed
// column always in the button-face colour, and no frame around the in-place editor.
class TBoardDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    const bool fixed = index.column() == 0;
    // A cell of column 0 can be part of the selection but is not drawn as selected.
    const bool selected = !fixed && option.state.testFlag(QStyle::State_Selected);
    const QPalette& palette = option.palette;
    // The view uses one painter for many cells, so the clip, pen and font set here must be undone
    // before the next cell is drawn.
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
    // Only a line edit has its frame removed; an editor of another kind is returned as the base
    // class made it.
    if (auto* line = qobject_cast<QLineEdit*>(editor)) line->setFrame(false);
    return editor;
  }
};
}  // namespace

TBoardGridView::TBoardGridView(const TBoard& board, QWidget* parent)
    : TBoardGridView(new TBoardModelView(board, nullptr), parent) {}

TBoardGridView::TBoardGridView(TBoardModelView* model, QWidget* parent)
    : QTableView(parent), BoardModel(model) {
  // setModel does not take ownership, so the parent set here is what deletes the model together
  // with the view. Both public constructors rely on it, as they create the model without a parent.
  BoardModel->setParent(this);
  setModel(BoardModel);
  setItemDelegate(new TBoardDelegate(this));
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  setLineWidth(2);
  horizontalHeader()->hide();
  verticalHeader()->hide();
  for (QHeaderView* header : {horizontalHeader(), verticalHeader()}) {
    // The smallest section is the lowest row plus its grid line, because section sizes include
    // that line.
    header->setMinimumSectionSize(MinRowHeight + GridLine);
    header->setSectionResizeMode(QHeaderView::Fixed);
  }
  // Column 0 shows 125 pixels and the others 70; the grid line comes on top, so ColumnWidth gives
  // back 125 and 70.
  for (int column = 0; column < BoardColumns; ++column)
    setColumnWidth(column, (column == 0 ? 125 : 70) + GridLine);
  SetFirstRowHeights();
  setShowGrid(true);
  setGridStyle(Qt::SolidLine);
  setWordWrap(false);
  setTabKeyNavigation(false);  // Tab leaves the board for the next control
  setSelectionMode(QAbstractItemView::ContiguousSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  // This view only shows the board; TBoardGrid sets its own triggers after this constructor has
  // run.
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // TBoardGrid needs move events without a pressed button to change the cursor over a row border.
  viewport()->setMouseTracking(true);
  // The current cell starts in column 1, since column 0 is the fixed one.
  setCurrentIndex(BoardModel->index(0, 1));
}

int TBoardGridView::RowHeight(int row) const {
  return rowHeight(row) - GridLine;
}

void TBoardGridView::SetRowHeight(int row, int height) {
  // Heights here exclude the grid line, as in RowHeight: setting 16 reads back as 16, while 0 or a
  // negative height reads back as 1.
  setRowHeight(row, std::max(height, MinRowHeight) + GridLine);
}

void TBoardGridView::SetFirstRowHeights() {
  // Row index 5 starts one pixel lower than the others, 15 instead of 16.
  for (int row = 0; row < BoardRows; ++row) SetRowHeight(row, row == 5 ? 15 : 16);
}

int TBoardGridView::ColumnWidth(int column) const {
  return columnWidth(column) - GridLine;
}

void TBoardGridView::Sync() {
  BoardModel->Sync();
}

}  // namespace necksim
