// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The parameter board as a Qt table model: 12 rows by 5 columns of the board's own texts. The board
// stays the only store; the model keeps no copy. Column 0 holds the group titles and is neither
// selectable nor editable; columns 1 to 4 are edited in place in every row. A view-only model
// (no editable board) edits nothing.

#include <QAbstractTableModel>
#include <cstdint>

#include "display/Board.h"

namespace necksim {

class TBoardModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  TBoardModel(const TBoard& board, TBoard* editable, QObject* parent);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  bool Editable() const { return Board != nullptr; }
  // Moves a row of the board (all five cells) and tells the views.
  void MoveRow(int from, int to);
  // Tells the views when the board changed behind the model's back (activation, defaults).
  void Sync();

 private:
  const TBoard& Source;
  TBoard* Board;
  std::uint64_t SeenRevision;
};

}  // namespace necksim
