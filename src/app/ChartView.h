// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The view of one core chart, drawn with QCustomPlot. This is the only place that knows the
// plotting library: everything else sees a QWidget with Sync, the save commands and a few
// read-outs for tests.
//
// The view reads the chart only in Sync, which the window calls when a command returns (and at
// start-up): series whose revision did not move are left alone, so a press that does not touch a
// chart costs that chart nothing, and the axes are fitted anew only when some series changed.

#include <QImage>
#include <QPoint>
#include <QWidget>
#include <cstdint>
#include <vector>

#include "display/Chart.h"

class QCPTextElement;
class QCustomPlot;

namespace necksim {

class TChartView : public QWidget {
  Q_OBJECT

 public:
  TChartView(const TChart& chart, QWidget* parent);
  ~TChartView() override;

  const TChart& Chart() const { return Source; }

  void Sync();
  // Fits both axes to the points of all series (with room for the rectangles of point series at
  // the ends) and replots: after zooming or scrolling, this brings back the automatic axes.
  void ResetAxes();

  // PDF when the path ends in ".pdf", otherwise PNG: the chart at its size on the screen with
  // what lies on it (Chart3's labels), nothing of a neighbouring control; PNG at the screen's
  // pixel ratio. Written atomically (see SaveFile.h); false with `reason` when it could not be.
  bool SaveImage(const QString& path, QString* reason = nullptr) const;
  // The PNG picture SaveImage writes.
  QImage Picture() const;
  // The mouse wheel zooms both axes about the mouse (the chart's own window).
  void EnableWheelZoom();
  // The chart's points exactly as the batch driver's CSV writer writes them.
  bool ExportCsv(const QString& path, QString* reason = nullptr) const;

  // For tests: the points handed to the plot for a series, and how many series were rebuilt.
  int GraphPointCount(int series) const;
  std::uint64_t RebuildCount() const { return Rebuilds; }
  QWidget* PlotWidget() const;
  // The plot's axis ranges as lower/upper pairs, x then y.
  std::vector<double> AxisRanges() const;
  // Where a chart point lies in the plot widget, pixels.
  QPoint PixelOf(double x, double y) const;
  // Where the foot text lies in the plot widget (empty for a chart without one).
  QRect FootRect() const;

 signals:
  // "Открыть в отдельном окне" from the menu, or a double click on the foot text.
  void OpenWindowRequested();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void SetUpPlot();
  // The chart as SaveImage writes it to a PDF file.
  bool EncodePdf(QByteArray& bytes) const;
  void RebuildGraph(int series);
  void UpdateCursor(const QPoint& position);
  void ShowContextMenu(const QPoint& globalPosition);

  const TChart& Source;
  QCustomPlot* Plot = nullptr;
  QCPTextElement* Foot = nullptr;
  std::vector<std::uint64_t> Revisions;  // the series revisions last handed to the plot
  std::uint64_t Rebuilds = 0;

  // Scrolling with the right button; a right click that did not move opens the menu instead.
  bool RightDown = false;
  bool RightMoved = false;
  QPoint RightPressPosition;
  double PressX0 = 0, PressX1 = 0, PressY0 = 0, PressY1 = 0;
  QPoint LeftPressPosition;
};

}  // namespace necksim
