// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/BoardModel.h"

#include "simulation/Actions.h"

namespace necksim {

// Writes to the board go through TypeCell and MoveBoardRow, and the views are told afterwards:
// setData announces its one cell itself, while MoveRow leaves that to the base class's Sync, which
// announces the whole board.
TBoardModel::TBoardModel(TProgram& program, QObject* parent)
    : TBoardModelView(program.Board, parent), Program(program) {}

bool TBoardModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole || !index.isValid() || index.column() == 0) return false;
  std::string text = value.toString().toStdString();
  if (text == Board().Cell(index.column(), index.row())) return true;
  TypeCell(Program, index.column(), index.row(), std::move(text));
  // Without this, the next Sync would find a revision it has not seen and announce the whole board
  // for a cell announced just below.
  MarkSeen();
  emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
  return true;
}

Qt::ItemFlags TBoardModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags flags = TBoardModelView::flags(index);
  if (flags.testFlag(Qt::ItemIsEnabled)) flags |= Qt::ItemIsEditable;
  return flags;
}

void TBoardModel::MoveRow(int from, int to) {
  if (!TBoard::IsCell(0, from) || !TBoard::IsCell(0, to) || from == to) return;
  MoveBoardRow(Program, from, to);
  Sync();
}

}  // namespace necksim
