// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The view of one core chart, drawn with QCustomPlot. This is the only place that knows the
// plotting library (ChartView.cpp, its exports in ChartViewExport.cpp and its overlays in
// ChartViewOverlays.cpp, the shared tick labels in ChartTickLabels.cpp, the titles in
// ChartText.cpp and ChartAxisTitle.cpp): everything else sees a QWidget with Sync, the save
// commands and a few read-outs for tests.
//
// The view reads the chart only in Sync, which the window calls when a command returns (and at
// start-up): series whose revision did not move are left alone, so a press that does not touch a
// chart costs that chart nothing, and the axes are fitted anew only when some series changed.

#include <QImage>
#include <QPoint>
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <ostream>
#include <vector>

#include "display/Chart.h"

class QCPGraph;
class QCPPainter;
class QCPTextElement;
class QCustomPlot;

namespace necksim {

class TOverlays;
struct TOverlay;

// The points of `chart` as CSV (fields quoted as RFC 4180 has them, lines ending in LF as the
// batch's ChartN.csv): series,x,y as in ChartN.csv, then
// name,x_quantity,x_unit,y_quantity,y_unit of the point's series from the series table. The
// chart's overlays in `overlays` (may be null) follow, each curve numbered on after the chart's
// series and named by its legend entry.
void WriteChartViewCsv(const TChart& chart, const TOverlays* overlays, std::ostream& out);

// The legend entries of the overlays: the `number`th pin of its chart, and a measured curve with
// its misfit against the current run of `chart3`.
QString PinnedLegend(int number, const TOverlay& pin);
QString MeasuredLegend(const TOverlay& measured, const TChart& chart3);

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
  // what lies on it (Chart3's labels), nothing of a neighbouring control. The PDF is a vector
  // drawing; the PNG is at the screen's pixel ratio, or drawn at `scale` image pixels a pixel
  // when that is above 0. Written atomically (see SaveFile.h); false with `reason` when it could
  // not be.
  bool SaveImage(const QString& path, QString* reason = nullptr, double scale = 0) const;
  // The file types the save command offers: PNG at the screen's pixel ratio, PNG at scales 2
  // and 4, PDF; and the scale of one of them (0: the screen's).
  static QStringList ImageFilters();
  static double ImageScale(const QString& filter);
  // The PNG picture SaveImage writes.
  QImage Picture(double scale = 0) const;
  // The mouse wheel zooms both axes about the mouse (the chart's own window).
  void EnableWheelZoom();
  // The chart's points as the batch driver's ChartN.csv has them (series,x,y), each row with
  // what its series shows and the quantities and units of x and y (see WriteChartViewCsv).
  bool ExportCsv(const QString& path, QString* reason = nullptr) const;

  // For tests: with false, the titles and foot texts are drawn as the plotting library draws
  // them, at every replot (see ChartText.h); and how many of their draws were copies.
  static void SetTextCopying(bool copy);
  static std::uint64_t TextCopies();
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
  // The plot area (inside the axes) in this view's pixels, as last laid out.
  QRect PlotArea() const;
  // In the chart's own window: the menu offers no "Открыть в отдельном окне", and a double
  // click on the foot text opens nothing.
  void SetInOwnWindow(bool own) { InOwnWindow = own; }
  // Draws `overlays`' curves of this chart over its series, with a legend (the chart's own
  // window; the main window's views have none). Read in Sync, as the chart is.
  void SetOverlays(const TOverlays* overlays);
  // For tests: the legend's texts, and the points of each overlay graph (the current run's
  // legend entry first, with none).
  QStringList LegendTexts() const;
  std::vector<int> OverlayPointCounts() const;

 signals:
  // "Открыть в отдельном окне" from the menu, or a double click on the foot text.
  void OpenWindowRequested();
  // The plot area moved or changed its size (a resize, wider tick labels).
  void PlotAreaChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void SetUpPlot();
  // The chart as SaveImage writes it to a PDF file.
  bool EncodePdf(QByteArray& bytes) const;
  // The chart drawn for an export onto `painter`, in the view's pixels.
  void PaintExport(QCPPainter& painter) const;
  void RebuildGraph(int series);
  bool RebuildOverlays();
  void UpdateCursor(const QPoint& position);
  void ShowContextMenu(const QPoint& globalPosition);

  const TChart& Source;
  QCustomPlot* Plot = nullptr;
  QCPTextElement* Foot = nullptr;
  std::vector<std::uint64_t> Revisions;  // the series revisions last handed to the plot
  std::uint64_t Rebuilds = 0;
  bool InOwnWindow = false;
  const TOverlays* Overlays = nullptr;
  std::uint64_t SeenOverlays = 0;
  std::vector<QCPGraph*> OverlayGraphs;
  QRect LastPlotArea;

  // Scrolling with the right button; a right click that did not move opens the menu instead.
  bool RightDown = false;
  bool RightMoved = false;
  QPoint RightPressPosition;
  double PressX0 = 0, PressX1 = 0, PressY0 = 0, PressY1 = 0;
  QPoint LeftPressPosition;
};

}  // namespace necksim
