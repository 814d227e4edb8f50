// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ChartView.h"

#include <qcustomplot.h>

#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <limits>
#include <utility>

#include "app/ChartText.h"
#include "app/ChartTickLabels.h"
#include "app/Dialogs.h"
#include "app/Look.h"
#include "display/Overlays.h"

namespace necksim {

namespace {
// A right click that moves the mouse less than this (Manhattan pixels) is a click, not a scroll.
constexpr int ClickSlop = 4;
// How near the line of a cross-cursor series the mouse must be, in pixels.
constexpr double CursorReach = 3;

QPen SeriesPen(const TSeriesStyle& style) {
  QPen pen(ToQColor(style.PenColor), style.PenWidth);
  pen.setCosmetic(true);
  pen.setCapStyle(Qt::FlatCap);
  // Dash lengths in pixels for the one-pixel pens, after the system's cosmetic pen styles;
  // fine dots light every other pixel.
  switch (style.PenStyle) {
    case TPenStyle::Solid:
      break;
    case TPenStyle::Dot:
      pen.setDashPattern({3, 3});
      break;
    case TPenStyle::FineDot:
      pen.setDashPattern({1, 1});
      break;
    case TPenStyle::DashDot:
      pen.setDashPattern({9, 6, 3, 6});
      break;
    case TPenStyle::DashDotDot:
      pen.setDashPattern({9, 3, 3, 3, 3, 3});
      break;
  }
  return pen;
}

// A filled rectangle of 2 * half + 1 pixels each way, centred on the point, outlined in black.
QCPScatterStyle PointerStyle(const TSeriesStyle& style) {
  QPainterPath path;
  path.addRect(-style.PointerHalfWidth, -style.PointerHalfHeight, 2 * style.PointerHalfWidth,
               2 * style.PointerHalfHeight);
  QPen outline(Qt::black, 1);
  outline.setCosmetic(true);
  // QCustomPlot scales a custom path by size / 6, so 6 keeps the path in pixels.
  return QCPScatterStyle(path, outline, QBrush(ToQColor(style.SeriesColor)), 6);
}

// A pixmap paint buffer's picture, reached as the library's subclasses reach it.
struct TPixmapBufferAccess : QCPPaintBufferPixmap {
  static const QPixmap& Pixmap(const QCPPaintBufferPixmap& buffer) {
    return buffer.*(&TPixmapBufferAccess::mBuffer);
  }
};

// Rows of a paint buffer blended onto the screen in one call. Qt's raster engine hands a blend
// of 96 rows or more to its thread pool and waits for it; waking the pool's threads cost more
// than blending a chart's rows (0.2 to 0.4 ms a paint after a long run, measured). Each pixel is
// blended alone, so the bands give the same pixels.
constexpr int BandRows = 64;

// The plot with its layout pass callable alone: the axis rect's size is known without drawing.
// Its paint is the library's, but the buffers are blended in bands of rows.
class TPlot final : public QCustomPlot {
 public:
  using QCustomPlot::QCustomPlot;
  void LayOut() { updateLayout(); }

 protected:
  void paintEvent(QPaintEvent* event) override {
    if (!qFuzzyCompare(bufferDevicePixelRatio(), devicePixelRatioF())) {
      QCustomPlot::paintEvent(event);  // the library's buffers follow the new pixel ratio
      return;
    }
    QCPPainter painter(this);
    if (!painter.isActive()) return;
    if (mBackgroundBrush.style() != Qt::NoBrush) painter.fillRect(mViewport, mBackgroundBrush);
    drawBackground(&painter);
    for (const QSharedPointer<QCPAbstractPaintBuffer>& buffer : std::as_const(mPaintBuffers)) {
      const auto* pixmapBuffer = dynamic_cast<const QCPPaintBufferPixmap*>(buffer.data());
      const QPixmap* pixmap =
          pixmapBuffer != nullptr ? &TPixmapBufferAccess::Pixmap(*pixmapBuffer) : nullptr;
      if (pixmap == nullptr || pixmap->devicePixelRatio() != 1) {
        buffer->draw(&painter);
        continue;
      }
      for (int top = 0; top < pixmap->height(); top += BandRows) {
        const int rows = std::min(BandRows, pixmap->height() - top);
        painter.drawPixmap(QPoint(0, top), *pixmap, QRect(0, top, pixmap->width(), rows));
      }
    }
  }
};

// The range of an axis widened so that `reach` pixels at either end stay free.
QCPRange Widened(const QCPRange& range, int lengthPixels, int reach) {
  if (lengthPixels <= 2 * reach) return range;
  const double extra = range.size() * reach / (lengthPixels - 2 * reach);
  return QCPRange(range.lower - extra, range.upper + extra);
}
}  // namespace

QStringList TChartView::ImageFilters() {
  return {QStringLiteral("PNG (*.png)"), QStringLiteral("PNG, масштаб 2 (*.png)"),
          QStringLiteral("PNG, масштаб 4 (*.png)"), QStringLiteral("PDF, вектор (*.pdf)")};
}

void TChartView::SetTextCopying(bool copy) {
  TChartText::SetCopying(copy);
}

std::uint64_t TChartView::TextCopies() {
  return TChartText::Copies();
}

double TChartView::ImageScale(const QString& filter) {
  const QStringList filters = ImageFilters();
  return filter == filters[1] ? 2 : filter == filters[2] ? 4 : 0;
}

TChartView::TChartView(const TChart& chart, QWidget* parent)
    : QWidget(parent), Source(chart), Plot(new TPlot(this)) {
  const TChartStyle& style = chart.Style();
  setObjectName(QString::fromUtf8(style.Name.data(), static_cast<int>(style.Name.size())));
  setFocusPolicy(Qt::NoFocus);
  setGeometry(style.Left, style.Top, style.Width, style.Height);
  SetUpPlot();
  Revisions.assign(static_cast<std::size_t>(chart.SeriesCount()),
                   std::numeric_limits<std::uint64_t>::max());
}

TChartView::~TChartView() = default;

QWidget* TChartView::PlotWidget() const {
  return Plot;
}

void TChartView::SetUpPlot() {
  const TChartStyle& style = Source.Style();
  const QFont font = ChartFont();
  Plot->setFocusPolicy(Qt::NoFocus);
  Plot->setMouseTracking(true);
  Plot->setContextMenuPolicy(Qt::PreventContextMenu);  // right button events reach the filter
  Plot->installEventFilter(this);
  Plot->setBackground(QBrush(ToQColor(clBtnFace)));
  Plot->axisRect()->setBackground(Qt::NoBrush);  // the back wall is transparent
  Plot->setNotAntialiasedElements(QCP::aeAll);
  Plot->setSelectionRectMode(QCP::srmZoom);
  // A replot draws into the plot's buffers and leaves the screen to the event loop, which paints
  // the window once after a command, all its views together, instead of once for every chart.
  Plot->setPlottingHint(QCP::phImmediateRefresh, false);
  // All layers share one paint buffer. The overlay layer (where only the zoom rectangle is drawn)
  // would otherwise have a buffer of its own, which every replot clears and every paint blends
  // over the whole plot while it is empty; a zoom drag now replots the whole plot instead.
  Plot->layer(QStringLiteral("overlay"))->setMode(QCPLayer::lmLogical);
  connect(Plot, &QCustomPlot::afterLayout, this, [this] {
    if (const QRect area = PlotArea(); area != LastPlotArea) {
      LastPlotArea = area;
      emit PlotAreaChanged();
    }
  });

  for (QCPAxis* axis : {Plot->xAxis, Plot->yAxis}) {
    ShareTickLabels(*axis);
    axis->setTickLabelFont(font);
    axis->setLabelFont(font);
  }
  Plot->yAxis->setLabel(
      QString::fromUtf8(style.LeftAxisTitle.data(), static_cast<int>(style.LeftAxisTitle.size())));

  if (!style.Title.empty()) {
    Plot->plotLayout()->insertRow(0);
    auto* title = new TChartText(
        Plot, QString::fromUtf8(style.Title.data(), static_cast<int>(style.Title.size())), font);
    title->setTextFlags(Qt::AlignLeft | Qt::AlignVCenter);
    Plot->plotLayout()->addElement(0, 0, title);
  }
  QStringList lines;
  for (std::string_view line : style.FootLines)
    lines << QString::fromUtf8(line.data(), static_cast<int>(line.size()));
  if (!lines.isEmpty()) {
    const int row = Plot->plotLayout()->rowCount();
    Plot->plotLayout()->insertRow(row);
    auto* foot = Foot = new TChartText(Plot, lines.join(QLatin1Char('\n')), font);
    foot->setTextColor(Qt::black);
    foot->setTextFlags(Qt::AlignHCenter | Qt::AlignVCenter);
    // Chart1's lines fill its whole width; no side margins, so none is cut at the edges.
    foot->setMargins(QMargins(0, 2, 0, 2));
    Plot->plotLayout()->addElement(row, 0, foot);
  }

  // The legend is never shown, yet every replot's layout would measure its entries (a text
  // layout of each series name): the graphs get none.
  Plot->setAutoAddPlottableToLegend(false);
  for (const TSeriesStyle& series : style.Series) {
    QCPGraph* graph = Plot->addGraph();
    graph->setName(QString::fromUtf8(series.Name.data(), static_cast<int>(series.Name.size())));
    if (series.Kind == TSeriesKind::Point) {
      graph->setLineStyle(QCPGraph::lsNone);
      graph->setScatterStyle(PointerStyle(series));
    } else {
      graph->setLineStyle(QCPGraph::lsLine);
      graph->setPen(SeriesPen(series));
    }
  }
}

void TChartView::Sync() {
  bool changed = false;
  for (int i = 0; i < Source.SeriesCount(); ++i) {
    const std::uint64_t revision = Source.Series(i).Revision();
    std::uint64_t& seen = Revisions[static_cast<std::size_t>(i)];
    if (seen == revision) continue;
    RebuildGraph(i);
    seen = revision;
    changed = true;
  }
  // The overlays follow their own changes, and the chart's (a measured curve's misfit is against
  // the current run).
  if (Overlays != nullptr && (changed || Overlays->Revision() != SeenOverlays)) {
    SeenOverlays = Overlays->Revision();
    RebuildOverlays();
    changed = true;
  }
  if (changed) ResetAxes();
}

void TChartView::RebuildGraph(int series) {
  const bool pointSeries =
      Source.Style().Series[static_cast<std::size_t>(series)].Kind == TSeriesKind::Point;
  QVector<QCPGraphData> points;
  for (const TPointRun& run : Source.Series(series).Runs()) {
    // The same picture with fewer points: a line needs only the ends of a level step and one of
    // identical points; a point series shows every distinct point.
    if (!run.Step() || run.Count() == 1) {
      points.append(QCPGraphData(run.X, run.Y));
    } else if (pointSeries) {
      for (std::int64_t k = 0; k < run.Count(); ++k)
        points.append(QCPGraphData(run.X + static_cast<double>(k), run.Y));
    } else {
      points.append(QCPGraphData(run.X, run.Y));
      points.append(QCPGraphData(run.LastX(), run.Y));
    }
  }
  // Already in x order; telling the container so also keeps equal x in their stored order.
  Plot->graph(series)->data()->set(points, true);
  ++Rebuilds;
}

void TChartView::ResetAxes() {
  Plot->rescaleAxes();
  int reachX = 0, reachY = 0;
  for (int i = 0; i < Source.SeriesCount(); ++i) {
    const TSeriesStyle& style = Source.Style().Series[static_cast<std::size_t>(i)];
    if (style.Kind != TSeriesKind::Point || Source.Series(i).Empty()) continue;
    reachX = std::max(reachX, style.PointerHalfWidth + 1);
    reachY = std::max(reachY, style.PointerHalfHeight + 1);
  }
  if (reachX > 0) {
    static_cast<TPlot*>(Plot)->LayOut();  // the axis rect at its present size, nothing drawn
    const QRect area = Plot->axisRect()->rect();
    Plot->xAxis->setRange(Widened(Plot->xAxis->range(), area.width(), reachX));
    Plot->yAxis->setRange(Widened(Plot->yAxis->range(), area.height(), reachY));
  }
  Plot->replot();
}

void TChartView::EnableWheelZoom() {
  Plot->setInteraction(QCP::iRangeZoom, true);
}

QRect TChartView::PlotArea() const {
  return Plot->axisRect()->rect().translated(Plot->pos());
}

QRect TChartView::FootRect() const {
  return Foot != nullptr ? Foot->outerRect() : QRect();
}

int TChartView::GraphPointCount(int series) const {
  return Plot->graph(series)->dataCount();
}

std::vector<double> TChartView::AxisRanges() const {
  return {Plot->xAxis->range().lower, Plot->xAxis->range().upper, Plot->yAxis->range().lower,
          Plot->yAxis->range().upper};
}

QPoint TChartView::PixelOf(double x, double y) const {
  return QPoint(qRound(Plot->xAxis->coordToPixel(x)), qRound(Plot->yAxis->coordToPixel(y)));
}

void TChartView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), ToQColor(clBtnFace));
  if (!Source.Style().Bevel) return;
  // A raised one-pixel bevel: light on the top and left edges, shadow on the bottom and right.
  const QRect r = rect().adjusted(0, 0, -1, -1);
  painter.setPen(Qt::white);
  painter.drawLine(r.topLeft(), r.topRight());
  painter.drawLine(r.topLeft(), r.bottomLeft());
  painter.setPen(QColor(0xA0, 0xA0, 0xA0));
  painter.drawLine(r.bottomLeft(), r.bottomRight());
  painter.drawLine(r.topRight(), r.bottomRight());
}

void TChartView::resizeEvent(QResizeEvent*) {
  const int inset = Source.Style().Bevel ? 1 : 0;
  Plot->setGeometry(rect().adjusted(inset, inset, -inset, -inset));
}

bool TChartView::eventFilter(QObject* watched, QEvent* event) {
  if (watched != Plot) return false;
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() == Qt::LeftButton) LeftPressPosition = mouse->position().toPoint();
      if (mouse->button() != Qt::RightButton) return false;
      RightDown = true;
      RightMoved = false;
      RightPressPosition = mouse->position().toPoint();
      PressX0 = Plot->xAxis->range().lower, PressX1 = Plot->xAxis->range().upper;
      PressY0 = Plot->yAxis->range().lower, PressY1 = Plot->yAxis->range().upper;
      return true;
    }
    case QEvent::MouseMove: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      const QPoint position = mouse->position().toPoint();
      if (!RightDown) {
        if (mouse->buttons() == Qt::NoButton) UpdateCursor(position);
        return false;
      }
      if ((position - RightPressPosition).manhattanLength() > ClickSlop) RightMoved = true;
      if (!RightMoved) return true;
      // Scroll so that the point under the mouse at the press stays under the mouse.
      Plot->xAxis->setRange(PressX0, PressX1);
      Plot->yAxis->setRange(PressY0, PressY1);
      const double dx = Plot->xAxis->pixelToCoord(RightPressPosition.x()) -
                        Plot->xAxis->pixelToCoord(position.x());
      const double dy = Plot->yAxis->pixelToCoord(RightPressPosition.y()) -
                        Plot->yAxis->pixelToCoord(position.y());
      Plot->xAxis->setRange(PressX0 + dx, PressX1 + dx);
      Plot->yAxis->setRange(PressY0 + dy, PressY1 + dy);
      Plot->replot(QCustomPlot::rpQueuedReplot);
      return true;
    }
    case QEvent::MouseButtonRelease: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() == Qt::LeftButton) {
        // A rectangle dragged up and to the left undoes the zoom instead of zooming.
        const QPoint drag = mouse->position().toPoint() - LeftPressPosition;
        if (drag.x() < -ClickSlop && drag.y() < -ClickSlop && Plot->selectionRect()->isActive()) {
          Plot->selectionRect()->cancel();
          ResetAxes();
        }
        return false;
      }
      if (mouse->button() != Qt::RightButton || !RightDown) return false;
      RightDown = false;
      if (!RightMoved) ShowContextMenu(mouse->globalPosition().toPoint());
      return true;
    }
    case QEvent::MouseButtonDblClick: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() == Qt::LeftButton) {
        if (FootRect().contains(mouse->position().toPoint())) {
          if (!InOwnWindow) emit OpenWindowRequested();
        } else
          ResetAxes();
      }
      return mouse->button() == Qt::RightButton;
    }
    default:
      return false;
  }
}

void TChartView::UpdateCursor(const QPoint& position) {
  for (int i = 0; i < Source.SeriesCount(); ++i) {
    if (!Source.Style().Series[static_cast<std::size_t>(i)].CrossCursor) continue;
    const double distance = Plot->graph(i)->selectTest(position, false);
    if (distance >= 0 && distance <= CursorReach) {
      Plot->setCursor(Qt::CrossCursor);
      return;
    }
  }
  Plot->unsetCursor();
}

void TChartView::ShowContextMenu(const QPoint& globalPosition) {
  QMenu menu(this);
  const QAction* image = menu.addAction(QStringLiteral("Сохранить изображение…"));
  const QAction* csv = menu.addAction(QStringLiteral("Экспорт данных (CSV)…"));
  menu.addSeparator();
  const QAction* reset = menu.addAction(QStringLiteral("Сбросить масштаб"));
  const QAction* window =
      InOwnWindow ? nullptr : menu.addAction(QStringLiteral("Открыть в отдельном окне"));
  const QAction* chosen = menu.exec(globalPosition);
  if (chosen == reset) {
    ResetAxes();
  } else if (window != nullptr && chosen == window) {
    emit OpenWindowRequested();
  } else if (chosen == image) {
    QString type;
    const QString path = AskSavePath(this, objectName() + QStringLiteral(".png"),
                                     ImageFilters().join(QStringLiteral(";;")), &type);
    QString reason;
    if (!path.isEmpty() && !SaveImage(path, &reason, ImageScale(type)))
      ReportSaveFailure(this, path, reason);
  } else if (chosen == csv) {
    const QString path =
        AskSavePath(this, objectName() + QStringLiteral(".csv"), QStringLiteral("CSV (*.csv)"));
    QString reason;
    if (!path.isEmpty() && !ExportCsv(path, &reason)) ReportSaveFailure(this, path, reason);
  }
}

}  // namespace necksim
