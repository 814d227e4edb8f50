// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QObject>

namespace necksim::testing {

// The window's actions record and its replay: a state saved from the window after edits, a moved
// row, a mode, a repeat series and an Esc-stopped run, replayed by the batch program and by
// "Воспроизвести…", gives the saved state again; Esc or a close request stops a replay, the errors
// of its presses show together; a file that cannot be replayed changes nothing.
class TWindowReplayTest : public QObject {
  Q_OBJECT

 private slots:
  void AWindowStateReplaysInTheBatchAndInTheWindow();
  void AStopRequestEndsTheReplay_data();
  void AStopRequestEndsTheReplay();
  void ReplayedErrorsShowInOneBox();
  void FilesThatCannotBeReplayedChangeNothing();
};

}  // namespace necksim::testing
