// SPDX-License-Identifier: GPL-3.0-or-later
// TChartView's overlays (the chart's own window only): pinned runs drawn faded in colours of
// their own, a measured curve as points, and a legend that names them. The chart's own series
// are left exactly as they are.
#include <qcustomplot.h>

#include <QLocale>
#include <array>

#include "app/ChartView.h"
#include "app/Look.h"
#include "display/Overlays.h"

namespace necksim {

namespace {
// One colour a pin, in the order they were pinned (then again from the first), drawn faded so
// that the current run stays in front.
constexpr std::array<QRgb, 6> PinColours{0x0000C8, 0x008C00, 0xBE00BE,
                                         0xE67800, 0x009696, 0x8C5000};
constexpr int PinAlpha = 140;
const QColor MeasuredColour(200, 0, 0);

QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
}  // namespace

QString PinnedLegend(int number, const TOverlay& pin) {
  return QStringLiteral("Закреплено %1: %2")
      .arg(number)
      .arg(pin.Label.empty() ? QStringLiteral("значения по умолчанию") : FromUtf8(pin.Label));
}

QString MeasuredLegend(const TOverlay& measured, const TChart& chart3) {
  const QLocale locale;
  QString text = QStringLiteral("Эксперимент (%1): ").arg(FromUtf8(measured.Label));
  const std::optional<TMisfit> misfit =
      measured.Curves.empty() ? std::nullopt : MeasuredMisfit(chart3, measured.Curves[0].Points);
  if (!misfit) return text + QStringLiteral("RMSE — текущий расчёт не доходит до этих удлинений");
  return text + QStringLiteral("RMSE %1 кГ (%2 Н) по %3 точкам")
                    .arg(locale.toString(misfit->RmseKg, 'g', 3),
                         locale.toString(misfit->RmseKg * 9.80665, 'g', 3))
                    .arg(misfit->Points);
}

void TChartView::SetOverlays(const TOverlays* overlays) {
  Overlays = overlays;
  SeenOverlays = std::numeric_limits<std::uint64_t>::max();
}

QStringList TChartView::LegendTexts() const {
  QStringList texts;
  for (int i = 0; i < Plot->legend->itemCount(); ++i)
    if (auto* item = qobject_cast<QCPPlottableLegendItem*>(Plot->legend->item(i)))
      texts << item->plottable()->name();
  return texts;
}

std::vector<int> TChartView::OverlayPointCounts() const {
  std::vector<int> counts;
  for (const QCPGraph* graph : OverlayGraphs) counts.push_back(graph->dataCount());
  return counts;
}

bool TChartView::RebuildOverlays() {
  for (QCPGraph* graph : OverlayGraphs) Plot->removeGraph(graph);
  OverlayGraphs.clear();
  Plot->legend->clearItems();
  std::vector<const TOverlay*> mine;
  if (Overlays != nullptr)
    for (const TOverlay& overlay : Overlays->All())
      if (overlay.Chart == Source.Style().Name) mine.push_back(&overlay);
  Plot->legend->setVisible(!mine.empty());
  if (mine.empty()) return false;

  const QFont font = ChartFont();
  Plot->legend->setFont(font);
  Plot->legend->setBrush(QBrush(QColor(255, 255, 255, 220)));
  Plot->axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignRight | Qt::AlignBottom);

  // The current run first: the chart's first pinnable series holding points, as it is drawn.
  for (int series = 0; series < Source.SeriesCount(); ++series) {
    if (!IsPinnableSeries(Source.Style().Name, series) || Source.Series(series).Empty()) continue;
    QCPGraph* current = Plot->addGraph();  // no points: only its legend entry
    current->setPen(Plot->graph(series)->pen());
    current->setScatterStyle(Plot->graph(series)->scatterStyle());
    current->setLineStyle(Plot->graph(series)->lineStyle());
    current->setName(QStringLiteral("Текущий расчёт"));
    current->addToLegend();
    OverlayGraphs.push_back(current);
    break;
  }

  int pins = 0;
  for (const TOverlay* overlay : mine) {
    const bool measured = overlay->Kind == TOverlay::TKind::Measured;
    QColor colour =
        measured ? MeasuredColour
                 : QColor::fromRgb(PinColours[static_cast<std::size_t>(pins) % PinColours.size()]);
    if (!measured) {
      ++pins;
      colour.setAlpha(PinAlpha);
    }
    bool first = true;
    for (const TOverlayCurve& curve : overlay->Curves) {
      QCPGraph* graph = Plot->addGraph();
      QVector<QCPGraphData> points;
      points.reserve(static_cast<qsizetype>(curve.Points.size()));
      for (const TPoint& p : curve.Points) points.append(QCPGraphData(p.X, p.Y));
      // In x order already: a series' points, and a measured curve sorted when it was read.
      graph->data()->set(points, true);
      QPen pen(colour, 1);
      pen.setCosmetic(true);
      graph->setPen(pen);
      if (measured) {
        graph->setLineStyle(QCPGraph::lsNone);
        graph->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, pen, Qt::NoBrush, 6));
      }
      if (first) {
        graph->setName(measured ? MeasuredLegend(*overlay, Source) : PinnedLegend(pins, *overlay));
        graph->addToLegend();
        first = false;
      }
      OverlayGraphs.push_back(graph);
    }
  }
  return true;
}

}  // namespace necksim
