// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ChartWindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

#include "app/ChartLabels.h"
#include "app/ChartView.h"
#include "app/Look.h"

namespace necksim {

namespace {
constexpr int Enlargement = 2;  // the window's first size, in chart sizes
// Label1's place from the top left of the plot area, pixels: where it lies on the main window's
// Chart3 with its usual tick labels (the labels at 55, 90 of the chart, the plot area at about
// 43, 15), clear of the axis and its tick labels.
constexpr QPoint LabelsInPlotArea(12, 75);
}  // namespace

TChartWindow::TChartWindow(const TChart& chart, const TLabels* labels, QWidget* parent)
    : QWidget(parent, Qt::Window), Chart(new TChartView(chart, this)) {
  setAttribute(Qt::WA_DeleteOnClose);
  const std::string_view name = chart.Style().Name;
  setWindowTitle(QStringLiteral("График %1 — %2")
                     .arg(QString::fromUtf8(name.data(), static_cast<int>(name.size())),
                          QString::fromLatin1(ApplicationTitle)));
  setFont(WindowFont());
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(Chart);
  Chart->EnableWheelZoom();
  Chart->SetInOwnWindow(true);
  if (labels != nullptr) {
    Captions = std::make_unique<TChartLabels>(*labels, Chart);
    // The main window's labels lie at fixed pixels of the small chart; here the plot area grows
    // with the window and its tick labels may widen, so the labels keep their place inside it.
    connect(Chart, &TChartView::PlotAreaChanged, this,
            [this] { Captions->MoveTo(Chart->PlotArea().topLeft() + LabelsInPlotArea); });
  }

  const TChartStyle& style = chart.Style();
  QSize wanted(style.Width * Enlargement, style.Height * Enlargement);
  if (const QScreen* screen = parent != nullptr && parent->screen() != nullptr
                                  ? parent->screen()
                                  : QGuiApplication::primaryScreen())
    wanted = wanted.boundedTo(screen->availableGeometry().size() * 9 / 10);
  resize(wanted);
}

TChartWindow::~TChartWindow() = default;

void TChartWindow::Sync() {
  Chart->Sync();
  if (Captions) Captions->Sync();
}

void TChartWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (Shown) return;
  Shown = true;
  Sync();  // the view has its final size now, so the axes are fitted to it
}

}  // namespace necksim
