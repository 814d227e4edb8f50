// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QObject>

namespace necksim::testing {

// Pressing the buttons: the error box and the failing cell selected after it, reading by position
// after a row move, the default button and the focus order, the mode selector, stopping a run
// with Esc or a close request, which views a press syncs, and a run pressed in the window giving
// the batch run's results, faults included.
class TCommandTest : public QObject {
  Q_OBJECT

 private slots:
  void FailingCommandShowsTheStopBox_data();
  void FailingCommandShowsTheStopBox();
  void ErrorNoteSaysWhereAndWhy_data();
  void ErrorNoteSaysWhereAndWhy();
  void FocusStartsOnCloseAndFollowsTheControlOrder();
  void EnterPressesTheFocusedButtonOrElseExecute();
  void AltCClosesTheWindow();
  void ModeSelectorSetsTheMode();
  void EscStopsARunningCommandAndNothingElseGetsThrough();
  void CloseRequestStopsTheRunAndClosesTheWindow();
  void PressesSyncOnlyTheSeriesTheyChanged();
  void WindowRunIsTheBatchRun_data();
  void WindowRunIsTheBatchRun();
};

}  // namespace necksim::testing
