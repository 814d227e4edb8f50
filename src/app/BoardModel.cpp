// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/BoardModel.h"

#include <QBrush>

#include "app/BoardTips.h"
#include "app/Look.h"

namespace necksim {

TBoardModel::TBoardModel(const TBoard& board, TBoard* editable, QObject* parent)
    : QAbstractTableModel(parent), Source(board), Board(editable), SeenRevision(board.Revision()) {}

int TBoardModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : BoardRows;
}

int TBoardModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : BoardColumns;
}

QVariant TBoardModel::data(const QModelIndex& index, int role) const {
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

bool TBoardModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (Board == nullptr || role != Qt::EditRole || !index.isValid() || index.column() == 0)
    return false;
  std::string text = value.toString().toStdString();
  if (text == Source.Cell(index.column(), index.row())) return true;
  Board->SetCell(index.column(), index.row(), std::move(text));
  SeenRevision = Source.Revision();
  emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
  return true;
}

Qt::ItemFlags TBoardModel::flags(const QModelIndex& index) const {
  // The fixed column takes neither the cursor nor a selection; it is dragged by the view.
  if (!index.isValid() || index.column() == 0) return Qt::NoItemFlags;
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (Board != nullptr) flags |= Qt::ItemIsEditable;
  return flags;
}

void TBoardModel::MoveRow(int from, int to) {
  if (Board == nullptr || !TBoard::IsCell(0, from) || !TBoard::IsCell(0, to) || from == to) return;
  Board->MoveRow(from, to);
  Sync();
}

void TBoardModel::Sync() {
  if (Source.Revision() == SeenRevision) return;
  SeenRevision = Source.Revision();
  emit dataChanged(index(0, 0), index(BoardRows - 1, BoardColumns - 1));
}

}  // namespace necksim
