// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One chart large in a resizable window of its own: the same series, styles and foot text as the
// main window's view, Chart3's labels kept in its plot area, and its own zoom, scroll and wheel
// zoom. Like the main charts it reads the chart only in Sync, when a command returns.
//
// Chart3's and Chart4's windows compare runs: "Закрепить кривые" keeps the current run's curves
// as an overlay later presses do not clear, "Убрать закреплённые" removes them, and Chart3's
// "Загрузить эксперимент…" lays a measured load curve over it (see Overlays.h). The overlays are
// the program's, shared by every window of that chart and saved with the state.

#include <QWidget>
#include <memory>

#include "simulation/Program.h"

class QPushButton;

namespace necksim {

class TChartLabels;
class TChartView;

class TChartWindow : public QWidget {
  Q_OBJECT

 public:
  // Chart `number` (1 to 4) of `program`, Chart3 with its labels. A window of `parent`, closed
  // with it.
  TChartWindow(TProgram& program, int number, QWidget* parent);
  ~TChartWindow() override;

  TChartView* View() const { return Chart; }
  void Sync();

  // The buttons' commands without their file chooser (for "Загрузить эксперимент…": the file
  // given). LoadMeasured returns the one-line problem of a file that cannot be used, the overlays
  // then unchanged; empty on success.
  void PinCurves();
  void RemovePinned();
  QString LoadMeasured(const QString& path);
  // The buttons, null where the chart has none.
  QPushButton* PinButton() const { return Pin; }
  QPushButton* UnpinButton() const { return Unpin; }
  QPushButton* MeasuredButton() const { return Measured; }

 signals:
  // The overlays changed: every view of the chart follows.
  void OverlaysChanged();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void ChooseMeasured();

  TProgram& Program;
  TChart& Source;
  TChartView* Chart;
  std::unique_ptr<TChartLabels> Captions;
  QPushButton* Pin = nullptr;
  QPushButton* Unpin = nullptr;
  QPushButton* Measured = nullptr;
  bool Shown = false;
};

}  // namespace necksim
