// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExportTest.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <sstream>

#include "AppTestSupport.h"
#include "app/Application.h"
#include "app/ChartView.h"
#include "app/GlyphButton.h"
#include "app/PictureView.h"
#include "io/StateWriter.h"
#include "simulation/Commands.h"

namespace necksim::testing {

namespace {
QByteArray ReadAll(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}
}  // namespace

void TExportTest::ChartCsvIsTheBatchCsv() {
  TShownForm shown;
  shown.Form->BitBtn2()->click();
  shown.Form->BitBtn3()->click();
  QTemporaryDir directory;
  const QString path = directory.filePath("Chart1.csv");
  QVERIFY(shown.Form->Chart(1)->ExportCsv(path));

  std::ostringstream expected;
  WriteChartCsv(shown.Program->Chart1(), expected);
  const QByteArray written = ReadAll(path);
  QCOMPARE(written, QByteArray::fromStdString(expected.str()));
  std::int64_t points = 0;
  for (int series = 0; series < shown.Program->Chart1().SeriesCount(); ++series)
    points += shown.Program->Chart1().Series(series).Size();
  QVERIFY(points > 0);
  QCOMPARE(written.count('\n'), points + 1);  // the header, then a row per point
  QVERIFY(written.startsWith("series,x,y\n"));
}

void TExportTest::StateJsonIsTheBatchJson() {
  TShownForm shown;
  shown.SetCell(2, 1, "30");
  shown.Form->BitBtn2()->click();
  QTemporaryDir directory;
  const QString path = directory.filePath("state.json");
  QVERIFY(shown.Form->SaveStateTo(path));
  std::ostringstream expected;
  WriteStateJson(*shown.Program, expected);
  const QByteArray written = ReadAll(path);
  QCOMPARE(written, QByteArray::fromStdString(expected.str()));
  QVERIFY(written.contains("necksim-state/1"));
  QVERIFY(written.contains("\"heterogeneity\""));
  QVERIFY(!shown.Form->SaveStateTo(directory.filePath("missing/state.json")));
}

void TExportTest::ChartAndPictureImagesAreWritten() {
  TShownForm shown;
  shown.Form->BitBtn2()->click();
  shown.Form->BitBtn3()->click();
  QTemporaryDir directory;
  const QString png = directory.filePath("chart.png");
  const QString pdf = directory.filePath("chart.pdf");
  QVERIFY(shown.Form->Chart(1)->SaveImage(png));
  QVERIFY(shown.Form->Chart(1)->SaveImage(pdf));
  // The whole chart with its bevel, as the window shows it.
  QCOMPARE(QImage(png).size(), shown.Form->Chart(1)->size());
  QVERIFY(ReadAll(pdf).startsWith("%PDF"));
  const QString picture = directory.filePath("Image1.png");
  QVERIFY(shown.Form->Image1()->SaveImage(picture));
  const QImage saved(picture);
  QCOMPARE(saved.size(), QSize(440, 120));
  QCOMPARE(saved.pixelColor(2, 2), shown.Form->Image1()->Canvas().pixelColor(2, 2));
}

void TExportTest::RenderPngWritesEveryImageAndChangesNothing_data() {
  QTest::addColumn<bool>("activated");
  QTest::newRow("after heterogeneity") << true;
  QTest::newRow("never activated") << false;
}

void TExportTest::RenderPngWritesEveryImageAndChangesNothing() {
  QFETCH(bool, activated);
  TProgram program;
  if (activated) {
    FormActivate(program);
    QVERIFY(!Press(program, TCommand::Heterogeneity).has_value());
  }
  const std::uint64_t boardRevision = program.Board.Revision();
  const std::size_t notices = program.Image2.Operations().size();
  const std::size_t presses = program.Presses.size();

  QTemporaryDir directory;
  QCOMPARE(RenderPng(program, directory.path().toStdString()), std::string());

  struct TRow {
    const char* File;
    QSize Size;
  };
  const TRow rows[] = {{"window.png", {1035, 701}}, {"Chart1.png", {306, 240}},
                       {"Chart2.png", {1067, 153}}, {"Chart3.png", {570, 321}},
                       {"Chart4.png", {428, 281}},  {"Image1.png", {440, 120}},
                       {"Image2.png", {154, 205}}};
  for (const TRow& row : rows) QCOMPARE(QImage(directory.filePath(row.File)).size(), row.Size);

  const QImage window(directory.filePath("window.png"));
  const QColor specimen = window.pixelColor(8 + 100, 574 + 10);  // inside Image1
  if (activated)
    QCOMPARE(specimen, QColor(Qt::white));
  else
    QCOMPARE(specimen, QColor(0xF0, 0xF0, 0xF0));  // the window's background shows through

  QCOMPARE(program.Activated, activated);
  QCOMPARE(program.Board.Revision(), boardRevision);
  QCOMPARE(program.Image2.Operations().size(), notices);
  QCOMPARE(program.Presses.size(), presses);
}

}  // namespace necksim::testing
