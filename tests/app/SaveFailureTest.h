// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QObject>

namespace necksim::testing {

// The window's saves and exports when the file cannot be written: the error is shown, the old
// file stays as it was and no temporary is left.
class TSaveFailureTest : public QObject {
  Q_OBJECT

 private slots:
  void CtrlSOntoAnUnwritablePathShowsTheErrorAndKeepsTheOldFile();
  void EveryExportKeepsTheOldFile_data();
  void EveryExportKeepsTheOldFile();
  void ExportIntoAMissingPlaceFails();
};

}  // namespace necksim::testing
