// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The parameter board as a read-only Qt table model: 12 rows by 5 columns of the board's own
// texts, with the cell tips. The board stays the only store; the model keeps no copy. Column 0
// holds the group titles and is not selectable. TBoardModel builds the editing on this.

#include <QAbstractTableModel>
#include <cstdint>

#include "display/Board.h"

namespace necksim {

class TBoardModelView : public QAbstractTableModel {
  Q_OBJECT

 public:
  TBoardModelView(const TBoard& board, QObject* parent);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  // Tells the views when the board changed behind the model's back (activation, defaults).
  void Sync();

 protected:
  const TBoard& Board() const { return Source; }
  // The views already know the board as it is now (the model itself told them what changed).
  void MarkSeen() { SeenRevision = Source.Revision(); }

 private:
  const TBoard& Source;
  std::uint64_t SeenRevision;
};

}  // namespace necksim
