// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One chart large in a resizable window of its own: the same series, styles and foot text as the
// main window's view, Chart3's labels at their pixel offsets, and its own zoom, scroll and wheel
// zoom. Like the main charts it reads the chart only in Sync, when a command returns.

#include <QWidget>
#include <memory>

#include "display/Chart.h"
#include "display/Labels.h"

namespace necksim {

class TChartLabels;
class TChartView;

class TChartWindow : public QWidget {
  Q_OBJECT

 public:
  // `labels` are drawn over the chart when given (Chart3's). A window of `parent`, closed with it.
  TChartWindow(const TChart& chart, const TLabels* labels, QWidget* parent);
  ~TChartWindow() override;

  TChartView* View() const { return Chart; }
  void Sync();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  TChartView* Chart;
  std::unique_ptr<TChartLabels> Captions;
  bool Shown = false;
};

}  // namespace necksim
