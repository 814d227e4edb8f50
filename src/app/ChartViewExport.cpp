// SPDX-License-Identifier: GPL-3.0-or-later
// TChartView's exports: the picture as PNG (at the screen's pixel ratio, or at a chosen scale) or
// as a vector PDF, and the points as CSV with what each series shows.
#include <qcustomplot.h>

#include <QBuffer>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>

#include "app/ChartView.h"
#include "app/SaveFile.h"
#include "display/Overlays.h"
#include "io/JsonWriter.h"
#include "io/ResultsTable.h"
#include "io/SeriesTable.h"

namespace necksim {

QImage TChartView::Picture(double scale) const {
  if (scale <= 0) return const_cast<TChartView*>(this)->grab().toImage();
  // Drawn anew at the scale (not the screen's picture enlarged): lines, points and texts sharp.
  QImage image(size() * scale, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(scale);
  image.fill(Qt::white);
  QCPPainter painter(&image);
  PaintExport(painter);
  painter.end();
  return image;
}

void TChartView::PaintExport(QCPPainter& painter) const {
  auto* self = const_cast<TChartView*>(this);
  // The view's own face (background, bevel), then the plot drawn by the plotting library onto
  // the painter (vectors on a PDF), then what lies on the chart (Chart3's labels).
  self->render(&painter, QPoint(), QRegion(), QWidget::DrawWindowBackground);
  painter.save();
  painter.translate(Plot->pos());
  Plot->toPainter(&painter, Plot->width(), Plot->height());
  painter.restore();
  for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (child == Plot || !child->isVisible()) continue;
    painter.save();
    child->render(&painter, child->pos(), QRegion(), QWidget::DrawChildren);
    painter.restore();
  }
}

bool TChartView::SaveImage(const QString& path, QString* reason, double scale) const {
  // Encoded in memory, then written atomically (see SaveFile.h).
  QByteArray bytes;
  const bool pdf = QFileInfo(path).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0;
  if (!(pdf ? EncodePdf(bytes) : EncodeImageAs(Picture(scale), "PNG", bytes))) {
    if (reason) *reason = QStringLiteral("изображение не удалось закодировать");
    return false;
  }
  return SaveBytes(path, bytes, reason);
}

bool TChartView::EncodePdf(QByteArray& bytes) const {
  // One page as large as the chart, a point a pixel. The plotting library draws the plot as
  // vectors (lines, point marks, texts); grabbing the widget would embed its screen buffer as an
  // image instead.
  QBuffer buffer(&bytes);
  if (!buffer.open(QIODevice::WriteOnly)) return false;
  QPdfWriter writer(&buffer);
  writer.setResolution(72);
  writer.setPageMargins(QMarginsF());
  writer.setPageSize(QPageSize(QSizeF(size()), QPageSize::Point));
  writer.setCreator(QStringLiteral("necksim"));
  writer.setTitle(objectName());
  QCPPainter painter;
  if (!painter.begin(&writer)) return false;
  painter.setMode(QCPPainter::pmVectorized);
  PaintExport(painter);
  return painter.end();
}

namespace {
std::string Words(std::string_view name, std::string_view xQuantity, std::string_view xUnit,
                  std::string_view yQuantity, std::string_view yUnit) {
  return CsvField(name) + ',' + CsvField(xQuantity) + ',' + CsvField(xUnit) + ',' +
         CsvField(yQuantity) + ',' + CsvField(yUnit);
}

void WriteRows(int series, const std::vector<TPoint>& points, const std::string& words,
               std::ostream& out) {
  for (const TPoint& p : points)
    out << series << ',' << ShortestDouble(p.X) << ',' << ShortestDouble(p.Y) << ',' << words
        << '\n';
}
}  // namespace

void WriteChartViewCsv(const TChart& chart, const TOverlays* overlays, std::ostream& out) {
  // The batch's ChartN.csv columns first, then the series table's words for each point's series.
  out << "series,x,y,name,x_quantity,x_unit,y_quantity,y_unit\n";
  const auto& table = chart.Style().Series;
  for (int index = 0; index < chart.SeriesCount(); ++index) {
    const std::string words = SeriesCsvFields(table[static_cast<std::size_t>(index)]);
    chart.Series(index).ForEachPoint([&](TPoint p) {
      out << index << ',' << ShortestDouble(p.X) << ',' << ShortestDouble(p.Y) << ',' << words
          << '\n';
    });
  }
  if (overlays == nullptr) return;
  // The overlays' curves, numbered on after the chart's series: a pinned curve with its series'
  // quantities, a measured curve with the first repeat's x and the measured load.
  const std::string_view name = chart.Style().Name;
  int number = chart.SeriesCount();
  int pins = 0;
  for (const TOverlay& overlay : overlays->All()) {
    if (overlay.Chart != name) continue;
    const bool measured = overlay.Kind == TOverlay::TKind::Measured;
    if (!measured) ++pins;
    const std::string legend =
        (measured ? MeasuredLegend(overlay, chart) : PinnedLegend(pins, overlay)).toStdString();
    for (const TOverlayCurve& curve : overlay.Curves) {
      const TChartSeries& s = table[static_cast<std::size_t>(
          std::clamp(curve.Series, 0, std::max(chart.SeriesCount() - 1, 0)))];
      const std::string words =
          measured ? Words(legend, s.XQuantity, s.XUnit,
                           "measured load (Load_kG, or Load_N / 9.80665)", "kG")
                   : Words(legend + " (series " + std::to_string(curve.Series) + ")", s.XQuantity,
                           s.XUnit, s.YQuantity, s.YUnit);
      WriteRows(number++, curve.Points, words, out);
    }
  }
}

bool TChartView::ExportCsv(const QString& path, QString* reason) const {
  return SaveAtomically(
      path, [this](std::ostream& out) { WriteChartViewCsv(Source, Overlays, out); }, reason);
}

}  // namespace necksim
