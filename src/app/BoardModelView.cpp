// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/BoardModelView.h"

#include <QBrush>

#include "app/BoardTips.h"
#include "app/Look.h"

namespace necksim {

// Answers the views from the board at each call and learns of changes by comparing revision
// numbers. SeenRevision starts at the board's present revision, so a first Sync stays silent
// unless the board changed after construction.
TBoardModelView::TBoardModelView(const TBoard& board, QObject* parent)
    : QAbstractTableModel(parent), Source(board), SeenRevision(board.Revision()) {}

int TBoardModelView::rowCount(const QModelIndex& parent) const {
  // A valid parent is a cell, and cells of a table have no children; Qt expects 0 for them.
  return parent.isValid() ? 0 : BoardRows;
}

int TBoardModelView::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : BoardColumns;
}

QVariant TBoardModelView::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      return QString::fromStdString(Source.Cell(index.column(), index.row()));
    case Qt::ToolTipRole: {
      const QString tip = BoardTip(index.column(), index.row());
      return tip.isEmpty() ? QVariant() : QVariant(tip);
    }
    case Qt::BackgroundRole:
      if (index.column() == 0) return QBrush(ToQColor(clBtnFace));
      return {};
    default:
      return {};
  }
}

Qt::ItemFlags TBoardModelView::flags(const QModelIndex& index) const {
  // The fixed column takes neither the cursor nor a selection; it is dragged by the view.
  if (!index.isValid() || index.column() == 0) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

void TBoardModelView::Sync() {
  if (Source.Revision() == SeenRevision) return;
  SeenRevision = Source.Revision();
  // The revision tells that something changed but not where, so the full range is announced, from
  // row 0, column 0 to the last row and column.
  emit dataChanged(index(0, 0), index(BoardRows - 1, BoardColumns - 1));
}

}  // namespace necksim
