// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QObject>

namespace necksim::testing {

// The chart windows' overlays: two pinned runs and a measured curve drawn over Chart3's window
// with their legend, kept across presses, exported with the chart (CSV, PDF), saved in the state
// and shown again by a replay; the main window's charts untouched; measured files refused with
// one line.
class TOverlayTest : public QObject {
  Q_OBJECT

 private slots:
  void PinnedRunsAndAMeasuredCurveOverChart3();
  void Chart4PinsItsDiameters();
  void OverlaysAreExported();
  void StateCarriesTheOverlaysAndAReplayShowsThem();
  void BadMeasuredFilesAreRefused_data();
  void BadMeasuredFilesAreRefused();
};

}  // namespace necksim::testing
