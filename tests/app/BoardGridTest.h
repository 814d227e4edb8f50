// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QObject>

namespace necksim::testing {

// The parameter board's grid: its defaults and the first-activation rule, its geometry, in-place
// editing, moving and resizing rows, the fixed column, tool tips, the menu's commands and the
// restore command.
class TBoardGridTest : public QObject {
  Q_OBJECT

 private slots:
  void FirstActivationFillsTheBoardOnce();
  void LoadsRunFilesAndStatesAndRefusesBadOnes();
  void GridFitsWithoutScrollBars();
  void EditsGoIntoTheBoard();
  void FixedColumnIsNeitherSelectableNorEditable();
  void DraggingTheFixedCellMovesTheRow();
  void DraggingTheLowerBorderResizesTheRow();
  void TipsNameTheParameterAtThePosition();
  void RestoreDefaultsAsksAndRewritesTheBoard();
  void MenuItemsAskForTheirCommands();
};

}  // namespace necksim::testing
