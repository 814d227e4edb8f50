// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QObject>

namespace necksim::testing {

// One chart view over a core chart: what it hands the plot, when it rebuilds, its axes, the
// mouse (scrolling, the context menu, the cross cursor) and its pens.
class TChartViewTest : public QObject {
  Q_OBJECT

 private slots:
  void RunsReachThePlotWithTheSamePicture();
  void SharedTickLabelsDrawTheSamePixels();
  void CopiedTitlesDrawTheSamePixels();
  void AxisTitleCopiedOnlyOverTransparentPixels();
  void InkHoldsEveryPixelSet();
  void SyncRebuildsOnlyChangedSeries();
  void AxesFitThePointsWithRoomForRectangles();
  void MouseScrollsZoomsAndOpensTheMenu();
  void CrossCursorOverItsSeriesOnly();
  void FineDotsLightEveryOtherPixel();
};

}  // namespace necksim::testing
