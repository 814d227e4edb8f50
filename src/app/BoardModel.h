// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The parameter board's editable Qt table model: the read-only model plus editing in place in
// columns 1 to 4 of every row (column 0 is never edited) and moving whole rows, both through the
// program's doors, so that the program's actions record them.

#include "app/BoardModelView.h"
#include "simulation/Program.h"

namespace necksim {

class TBoardModel : public TBoardModelView {
  Q_OBJECT

 public:
  TBoardModel(TProgram& program, QObject* parent);

  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  // Moves a row of the board (all five cells) and tells the views.
  void MoveRow(int from, int to);

 private:
  TProgram& Program;
};

}  // namespace necksim
