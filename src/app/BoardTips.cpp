// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/BoardTips.h"

#include "display/BoardCells.h"

namespace necksim {

QString BoardTip(int column, int row) {
  const TBoardCell* cell = FindBoardCell(TCellAddress{column, row});
  if (cell == nullptr) return {};
  QString tip = QString::fromUtf8(cell->Tip.data(), static_cast<qsizetype>(cell->Tip.size()));
  if (!cell->RangeRu.empty())
    tip += QStringLiteral("; ") +
           QString::fromUtf8(cell->RangeRu.data(), static_cast<qsizetype>(cell->RangeRu.size()));
  return tip;
}

}  // namespace necksim
