// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChartViewTest.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPixmap>
#include <QTest>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "AppTestSupport.h"
#include "app/ChartAxisTitle.h"
#include "app/ChartText.h"
#include "app/ChartTickLabels.h"
#include "app/ChartView.h"
#include "app/Look.h"

namespace necksim::testing {

namespace {
// A chart view on its own, shown at its chart's size.
struct TShownChart {
  explicit TShownChart(TChart& chart) : View(chart, nullptr) {
    View.move(0, 0);
    View.show();
    QVERIFY(QTest::qWaitForWindowExposed(&View));
  }
  TChartView View;
};
}  // namespace

void TChartViewTest::RunsReachThePlotWithTheSamePicture() {
  TProgram program;
  TChart& loads = program.Chart3();
  loads.Series(1).AddPointRun(0, 1000, 5);               // a level step
  for (int i = 0; i < 50; ++i) loads.AddPoint(2, 3, 7);  // identical points
  loads.AddPoint(3, 0, 0);
  loads.AddPoint(3, 0, 1);  // a vertical step keeps both points
  TChart& sections = program.Chart2();
  sections.Series(1).AddPointRun(0, 100, 3);  // a point series shows every point

  TShownChart chart3(loads);
  TShownChart chart2(sections);
  chart3.View.Sync();
  chart2.View.Sync();
  QCOMPARE(chart3.View.GraphPointCount(1), 2);
  QCOMPARE(chart3.View.GraphPointCount(2), 1);
  QCOMPARE(chart3.View.GraphPointCount(3), 2);
  QCOMPARE(chart3.View.GraphPointCount(0), 0);
  QCOMPARE(chart2.View.GraphPointCount(1), 100);
}

void TChartViewTest::SharedTickLabelsDrawTheSamePixels() {
  // Both axes from 0 to 10: the same label texts on either side, which must not be mixed up
  // (a label's picture is placed by its side). Chart1 has a foot text, Chart2 point series and
  // no bevel.
  const auto picture = [](int chart, bool shared) {
    SetTickLabelsShared(shared);
    TProgram program;
    TChart& drawn = program.Charts[static_cast<std::size_t>(chart)];
    drawn.AddPoint(chart == 1 ? 1 : 0, 0, 0);
    drawn.AddPoint(chart == 1 ? 1 : 0, 10, 10);
    TShownChart shown(drawn);
    shown.View.Sync();
    return shown.View.Picture();
  };
  for (int chart = 0; chart < 4; ++chart) {
    const QImage alone = picture(chart, false);
    const std::uint64_t lent = LentTickLabels();
    const QImage first = picture(chart, true);   // keeps its labels for the next
    const QImage second = picture(chart, true);  // draws every label from the kept ones
    SetTickLabelsShared(true);
    QVERIFY(LentTickLabels() >= lent + 12);  // 0, 2, …, 10 on both axes
    QVERIFY2(first == alone, qPrintable(QString("Chart%1").arg(chart + 1)));
    QVERIFY2(second == alone, qPrintable(QString("Chart%1").arg(chart + 1)));
  }
}

void TChartViewTest::CopiedTitlesDrawTheSamePixels() {
  // Every chart's title and foot text (Chart1's three lines, Chart2's blanks and its foot cut
  // at the plot's edges) and left axis title, replotted after new points: the copies are what
  // the library draws.
  const auto picture = [](int chart, bool copy) {
    TChartView::SetTextCopying(copy);
    TProgram program;
    TChart& drawn = program.Charts[static_cast<std::size_t>(chart)];
    drawn.AddPoint(0, 0, 0);
    TShownChart shown(drawn);
    shown.View.Sync();
    drawn.AddPoint(0, 7, 3);
    shown.View.Sync();
    QImage narrow = shown.View.Picture();
    drawn.AddPoint(0, 9, -123456.5);  // wider tick labels: the axis title moves left
    shown.View.Sync();
    QImage wide = shown.View.Picture();
    // Narrow labels on the left axis and a wide one at the bottom axis' left end, beside the
    // end of a long title.
    TProgram other;
    TChart& bottom = other.Charts[static_cast<std::size_t>(chart)];
    bottom.AddPoint(0, -1e7, 1);
    bottom.AddPoint(0, 0, 2);
    TShownChart below(bottom);
    below.View.Sync();
    return std::vector<QImage>{narrow, wide, below.View.Picture()};
  };
  const std::uint64_t beyond = TAxisTitle::CopiesBeyondBand();
  for (int chart = 0; chart < 4; ++chart) {
    const QString name = QString("Chart%1").arg(chart + 1);
    const std::vector<QImage> drawn = picture(chart, false);
    const std::uint64_t copies = TChartView::TextCopies(), titles = TAxisTitle::Copies();
    const std::vector<QImage> copied = picture(chart, true);
    TChartView::SetTextCopying(true);
    QVERIFY2(TChartView::TextCopies() >= copies + 3, qPrintable(name));
    QVERIFY2(TAxisTitle::Copies() >= titles + 3, qPrintable(name));  // at every replot
    for (std::size_t k = 0; k < drawn.size(); ++k)
      QVERIFY2(copied[k] == drawn[k], qPrintable(QString("%1, picture %2").arg(name).arg(k + 1)));
    QVERIFY(drawn[0] != drawn[1] && drawn[1] != drawn[2]);
  }
  // Chart1's and Chart2's titles are longer than their axis rectangles are high.
  QVERIFY(TAxisTitle::CopiesBeyondBand() > beyond);
}

void TChartViewTest::AxisTitleCopiedOnlyOverTransparentPixels() {
  // A title longer than the axis rectangle is high reaches below it: copied where the buffer is
  // transparent under its ink, drawn as the library draws it where a pixel is already set there.
  TAxisTitle::TPlace place;
  place.AxisRect = QRect(80, 60, 120, 40);
  place.Text = QStringLiteral("Номер сечения");
  place.Font = ChartFont();
  place.Color = Qt::black;
  place.Padding = 5;
  place.TickRoom = 20;
  const auto draw = [&place](bool copy, bool pixelUnder) {
    TChartView::SetTextCopying(copy);
    TAxisTitle title;
    QImage last;
    for (int pass = 0; pass < 2; ++pass) {  // the first draw keeps the picture
      QPixmap buffer(240, 160);
      buffer.fill(Qt::transparent);
      QCPPainter painter(&buffer);
      if (pixelUnder) painter.fillRect(QRect(50, 108, 1, 1), Qt::red);
      painter.setClipRect(buffer.rect());
      title.Draw(painter, place);
      painter.end();
      last = buffer.toImage();
    }
    TChartView::SetTextCopying(true);
    return last;
  };
  for (const bool pixelUnder : {false, true}) {
    const QImage drawn = draw(false, pixelUnder);
    const std::uint64_t copies = TAxisTitle::Copies(), beyond = TAxisTitle::CopiesBeyondBand();
    const QImage copied = draw(true, pixelUnder);
    QVERIFY(copied == drawn);
    QCOMPARE(TAxisTitle::Copies() - copies, pixelUnder ? 0u : 2u);
    QCOMPARE(TAxisTitle::CopiesBeyondBand() - beyond, pixelUnder ? 0u : 2u);
    // The title's ink does reach the red pixel's rows and columns.
    QVERIFY(drawn.pixelColor(50, 108) != QColor(Qt::transparent));
  }
}

void TChartViewTest::InkHoldsEveryPixelSet() {
  struct TCase {
    std::vector<QPoint> Set;
    QRect Ink;
  };
  const std::vector<TCase> cases = {
      {{}, QRect()},
      {{QPoint(0, 0)}, QRect(0, 0, 1, 1)},
      {{QPoint(9, 6)}, QRect(9, 6, 1, 1)},  // the last pixel
      {{QPoint(7, 1), QPoint(2, 4)}, QRect(QPoint(2, 1), QPoint(7, 4))},
      {{QPoint(3, 2), QPoint(5, 2), QPoint(4, 5)}, QRect(QPoint(3, 2), QPoint(5, 5))},
  };
  for (const TCase& c : cases) {
    QImage image(10, 7, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    for (const QPoint& p : c.Set) image.setPixel(p, qRgba(0, 0, 0, 1));  // faintest ink
    QCOMPARE(InkOf(image), c.Ink);
  }
}

void TChartViewTest::SyncRebuildsOnlyChangedSeries() {
  TProgram program;
  TShownChart chart(program.Chart3());
  chart.View.Sync();
  const std::uint64_t first = chart.View.RebuildCount();
  QCOMPARE(first, std::uint64_t{10});  // the first sync builds every series
  chart.View.Sync();
  QCOMPARE(chart.View.RebuildCount(), first);
  program.Chart3().AddPoint(4, 1, 1);
  chart.View.Sync();
  QCOMPARE(chart.View.RebuildCount(), first + 1);
  QCOMPARE(chart.View.GraphPointCount(4), 1);
}

void TChartViewTest::AxesFitThePointsWithRoomForRectangles() {
  TProgram program;
  program.Chart3().Series(1).AddPointRun(0, 1000, 5);
  program.Chart3().AddPoint(2, 3, 7);
  TShownChart lines(program.Chart3());
  lines.View.Sync();
  QCOMPARE(lines.View.AxisRanges(), (std::vector<double>{0, 999, 5, 7}));

  program.Chart2().Series(1).AddPointRun(0, 100, 3);
  program.Chart2().AddPoint(2, 50, 10);
  TShownChart points(program.Chart2());
  points.View.Sync();
  const std::vector<double> ranges = points.View.AxisRanges();
  QVERIFY(ranges[0] < 0 && ranges[1] > 99);
  QVERIFY(ranges[2] < 3 && ranges[3] > 10);
  // The outermost rectangles (half-height 2 pixels plus the outline) stay inside the plot.
  const QPoint top = points.View.PixelOf(50, 10);
  const QPoint bottom = points.View.PixelOf(0, 3);
  QVERIFY(points.View.PixelOf(50, ranges[3]).y() <= top.y() - 2);
  QVERIFY(points.View.PixelOf(0, ranges[2]).y() >= bottom.y() + 2);
}

void TChartViewTest::MouseScrollsZoomsAndOpensTheMenu() {
  TProgram program;
  program.Chart1().Series(0).AddPointRun(0, 100, 5);
  program.Chart1().AddPoint(1, 0, 10);
  TShownChart chart(program.Chart1());
  chart.View.Sync();
  const std::vector<double> fitted = chart.View.AxisRanges();
  QWidget* plot = chart.View.PlotWidget();
  const QPoint centre = chart.View.PixelOf(50, 7.5);

  TModalCatcher catcher;
  QTest::mousePress(plot, Qt::RightButton, {}, centre);
  QTest::mouseMove(plot, centre + QPoint(30, 0));
  QTest::mouseMove(plot, centre + QPoint(60, 0));
  QTest::mouseRelease(plot, Qt::RightButton, {}, centre + QPoint(60, 0));
  const std::vector<double> scrolled = chart.View.AxisRanges();
  QVERIFY(scrolled[0] < fitted[0] && scrolled[1] < fitted[1]);  // content follows the mouse
  QCOMPARE(scrolled[1] - scrolled[0], fitted[1] - fitted[0]);
  QVERIFY(catcher.Menus.empty());

  QTest::mouseClick(plot, Qt::RightButton, {}, centre);
  QCOMPARE(catcher.Menus.size(), std::size_t{1});
  QCOMPARE(catcher.Menus[0], (QStringList{"Сохранить изображение…", "Экспорт данных (CSV)…", "",
                                          "Сбросить масштаб", "Открыть в отдельном окне"}));

  QTest::mouseDClick(plot, Qt::LeftButton, {}, centre);
  QCOMPARE(chart.View.AxisRanges(), fitted);

  // A rectangle dragged down and to the right zooms into it; up and to the left undoes the zoom.
  const auto drag = [&](QPoint from, QPoint to) {
    QTest::mousePress(plot, Qt::LeftButton, {}, from);
    QTest::mouseMove(plot, (from + to) / 2);
    QTest::mouseMove(plot, to);
    QTest::mouseRelease(plot, Qt::LeftButton, {}, to);
  };
  drag(chart.View.PixelOf(20, 9), chart.View.PixelOf(60, 6));
  const std::vector<double> zoomed = chart.View.AxisRanges();
  QVERIFY(std::abs(zoomed[0] - 20) < 1 && std::abs(zoomed[1] - 60) < 1);
  QVERIFY(std::abs(zoomed[2] - 6) < 0.2 && std::abs(zoomed[3] - 9) < 0.2);
  drag(chart.View.PixelOf(50, 7), chart.View.PixelOf(30, 8));
  QCOMPARE(chart.View.AxisRanges(), fitted);
}

void TChartViewTest::CrossCursorOverItsSeriesOnly() {
  TProgram program;
  TChart& loads = program.Chart3();
  loads.Series(0).AddPointRun(0, 11, 5);   // cross cursor
  loads.Series(1).AddPointRun(0, 11, 10);  // none
  loads.Series(5).AddPointRun(0, 11, 0);   // cross cursor
  TShownChart chart(loads);
  chart.View.Sync();
  QWidget* plot = chart.View.PlotWidget();
  struct TRow {
    double X, Y;
    Qt::CursorShape Expected;
  };
  const TRow rows[] = {{5, 5, Qt::CrossCursor},
                       {5, 7.5, Qt::ArrowCursor},
                       {5, 10, Qt::ArrowCursor},
                       {5, 0, Qt::CrossCursor}};
  for (const TRow& row : rows) {
    // Sent directly: with no button held, QTest would only move the platform cursor.
    const QPoint at = chart.View.PixelOf(row.X, row.Y);
    QMouseEvent move(QEvent::MouseMove, at, plot->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(plot, &move);
    QCOMPARE(plot->cursor().shape(), row.Expected);
  }
}

void TChartViewTest::FineDotsLightEveryOtherPixel() {
  struct TRow {
    int Series;
    int On, Off;  // pixels; Off 0 for a solid line
  };
  const TRow rows[] = {{4, 1, 1}, {7, 3, 3}, {1, 0, 0}};
  for (const TRow& row : rows) {
    TProgram program;
    TChart& loads = program.Chart3();
    loads.AddPoint(2, 0, 0);
    loads.AddPoint(3, 0, 10);
    loads.Series(row.Series).AddPointRun(0, 101, 5);
    TShownChart chart(loads);
    chart.View.Sync();
    const QImage image = chart.View.PlotWidget()->grab().toImage();
    const int left = chart.View.PixelOf(20, 5).x(), right = chart.View.PixelOf(80, 5).x();
    const auto dark = [&](int x, int y) { return qGray(image.pixel(x, y)) < 100; };
    // The line's row: the one nearest its coordinate with the most dark pixels.
    int lineY = 0, best = -1;
    for (int y = chart.View.PixelOf(50, 5).y() - 1; y <= chart.View.PixelOf(50, 5).y() + 1; ++y) {
      int count = 0;
      for (int x = left; x <= right; ++x) count += dark(x, y) ? 1 : 0;
      if (count > best) best = count, lineY = y;
    }
    std::set<int> onRuns, offRuns;
    int run = 0;
    for (int x = left; x <= right; ++x) {
      if (x > left && dark(x, lineY) != dark(x - 1, lineY)) {
        if (x - run > left) (dark(x - 1, lineY) ? onRuns : offRuns).insert(run);
        run = 0;
      }
      ++run;
    }
    if (row.Off == 0) {
      QCOMPARE(best, right - left + 1);
    } else {
      QCOMPARE(onRuns, std::set<int>{row.On});
      QCOMPARE(offRuns, std::set<int>{row.Off});
    }
  }
}

}  // namespace necksim::testing
