// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QObject>

namespace necksim::testing {

// The window on a real X server under a window manager (tests/app/real_window.sh starts both):
// the window manager's close request (wmctrl -c, Alt+F4) ends a running command at the end of its
// cycle and closes the window; a forced destroy of the window (xdotool windowclose) closes it too,
// idle or running. (The script checks that the program's process then ends: the last window
// closed ends the application.) Skipped on any other platform.
class TRealWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void CloseRequestEndsTheRunAndCloses_data();
  void CloseRequestEndsTheRunAndCloses();
  void ForcedDestroyClosesTheWindow_data();
  void ForcedDestroyClosesTheWindow();
};

}  // namespace necksim::testing
