// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ChartWindow.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "app/ChartLabels.h"
#include "app/ChartView.h"
#include "app/Dialogs.h"
#include "app/Look.h"
#include "app/MeasuredCurve.h"
#include "display/Texts.h"

namespace necksim {

namespace {
constexpr int Enlargement = 2;  // the window's first size, in chart sizes
// Label1's place from the top left of the plot area, pixels: where it lies on the main window's
// Chart3 with its usual tick labels (the labels at 55, 90 of the chart, the plot area at about
// 43, 15), clear of the axis and its tick labels.
constexpr QPoint LabelsInPlotArea(12, 75);

QString Text(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
}  // namespace

TChartWindow::TChartWindow(TProgram& program, int number, QWidget* parent)
    : QWidget(parent, Qt::Window),
      Program(program),
      Source(program.Charts.at(static_cast<std::size_t>(number - 1))),
      Chart(new TChartView(Source, this)) {
  setAttribute(Qt::WA_DeleteOnClose);
  const std::string_view name = Source.Style().Name;
  setWindowTitle(
      QStringLiteral("График %1 — %2").arg(Text(name), QString::fromLatin1(ApplicationTitle)));
  setFont(WindowFont());
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  if (number == 3 || number == 4) {
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(4, 4, 4, 4);
    Pin = new QPushButton(Text(Texts::PinCurvesCaption), this);
    Unpin = new QPushButton(Text(Texts::RemovePinnedCaption), this);
    bar->addWidget(Pin);
    bar->addWidget(Unpin);
    connect(Pin, &QPushButton::clicked, this, &TChartWindow::PinCurves);
    connect(Unpin, &QPushButton::clicked, this, &TChartWindow::RemovePinned);
    if (number == 3) {
      Measured = new QPushButton(Text(Texts::LoadMeasuredCaption), this);
      bar->addWidget(Measured);
      connect(Measured, &QPushButton::clicked, this, &TChartWindow::ChooseMeasured);
    }
    bar->addStretch();
    layout->addLayout(bar);
    Chart->SetOverlays(&Program.Overlays);
  }
  layout->addWidget(Chart, 1);
  Chart->EnableWheelZoom();
  Chart->SetInOwnWindow(true);
  if (number == 3) {
    Captions = std::make_unique<TChartLabels>(Program.Labels, Chart);
    // The main window's labels lie at fixed pixels of the small chart; here the plot area grows
    // with the window and its tick labels may widen, so the labels keep their place inside it.
    connect(Chart, &TChartView::PlotAreaChanged, this,
            [this] { Captions->MoveTo(Chart->PlotArea().topLeft() + LabelsInPlotArea); });
  }

  const TChartStyle& style = Source.Style();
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
  if (Unpin) {
    bool pinned = false;
    for (const TOverlay& overlay : Program.Overlays.All())
      pinned |= overlay.Chart == Source.Style().Name && overlay.Kind == TOverlay::TKind::Pinned;
    Unpin->setEnabled(pinned);
  }
}

void TChartWindow::PinCurves() {
  TOverlay pin = necksim::PinCurves(Source, Program.Board);
  if (pin.Curves.empty()) {
    ShowInformation(this, QStringLiteral("Закреплять нечего: на графике нет кривых расчёта."));
    return;
  }
  Program.Overlays.Add(std::move(pin));
  emit OverlaysChanged();
}

void TChartWindow::RemovePinned() {
  if (Program.Overlays.Remove(Source.Style().Name, TOverlay::TKind::Pinned)) emit OverlaysChanged();
}

QString TChartWindow::LoadMeasured(const QString& path) {
  QString problem;
  std::optional<TOverlay> measured = ReadMeasuredCurve(path, problem);
  if (!measured) return problem;
  // One measured curve a chart: a new file replaces the one shown.
  Program.Overlays.Remove(Source.Style().Name, TOverlay::TKind::Measured);
  Program.Overlays.Add(std::move(*measured));
  emit OverlaysChanged();
  return {};
}

void TChartWindow::ChooseMeasured() {
  const QString path = QFileDialog::getOpenFileName(this, QString(), QString(),
                                                    QStringLiteral("CSV (*.csv);;* (*)"));
  if (path.isEmpty()) return;
  if (const QString problem = LoadMeasured(path); !problem.isEmpty())
    ShowCommandError(this, problem);
}

void TChartWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (Shown) return;
  Shown = true;
  Sync();  // the view has its final size now, so the axes are fitted to it
}

}  // namespace necksim
