// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QObject>

namespace necksim::testing {

// The window that only shows a program (the batch driver's PNG rendering): the same controls at
// the same places as the interactive window, and nothing a user does to it changes the program.
class TWindowViewTest : public QObject {
  Q_OBJECT

 private slots:
  void ViewHasTheInteractiveWindowsControls();
  void NothingTheUserDoesChangesTheProgram();
  void SyncShowsWhatChangedInTheProgram();
  void SyncLeavesOutOnlyTextsPaintedOver();
  void TextsAreMeasuredOnceForTheProgram();
};

}  // namespace necksim::testing
