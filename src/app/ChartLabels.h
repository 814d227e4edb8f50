// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Label1 .. Label5 over a view of Chart3, at their pixel offsets from the chart's top left (not
// scaled with the chart), transparent for the mouse. The main window and a chart's own window
// each have a set; Sync brings their captions up to the labels.

#include <array>
#include <cstdint>

#include "display/Labels.h"

class QLabel;
class QPoint;
class QWidget;

namespace necksim {

class TChartLabels {
 public:
  TChartLabels(const TLabels& labels, QWidget* chart);

  QLabel* Label(std::size_t index) const { return Captions.at(index); }
  void Sync();
  // Label1's top left at `first`, the others 30 pixels apart below it (the chart's own window
  // places them by its plot area; the main window keeps them at the design's 55, 90).
  void MoveTo(const QPoint& first);

 private:
  const TLabels& Source;
  std::array<QLabel*, TLabels::Count> Captions{};
  std::uint64_t SeenRevision = 0;
};

}  // namespace necksim
