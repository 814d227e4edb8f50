// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExportTest.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <sstream>

#include "AppTestSupport.h"
#include "app/Application.h"
#include "app/ChartView.h"
#include "app/GlyphButton.h"
#include "app/PictureView.h"
#include "io/ResultsTable.h"
#include "io/StateWriter.h"
#include "simulation/Commands.h"

namespace necksim::testing {

namespace {
// An unopenable file and an empty one both come back as an empty array, so callers also check for
// content they expect.
QByteArray ReadAll(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}
}  // namespace

// Each row is the batch's ChartN.csv row, followed by its series' words from the series table.
void TExportTest::ChartCsvIsTheBatchCsvWithTheSeriesMeanings() {
  TShownForm shown;
  // The order matters: Execute works from what the heterogeneity and curve commands stored, and
  // fails while those stores are empty.
  shown.Form->BitBtn2()->click();
  shown.Form->BitBtn3()->click();
  shown.Form->BitBtn4()->click();
  QTemporaryDir directory;
  for (int number = 1; number <= static_cast<int>(ChartCount); ++number) {
    const TChart& chart = shown.Form->Chart(number)->Chart();
    const QString path = directory.filePath(QStringLiteral("Chart%1.csv").arg(number));
    QVERIFY(shown.Form->Chart(number)->ExportCsv(path));
    std::ostringstream batch;
    WriteChartCsv(chart, batch);
    QStringList expected = QString::fromStdString(batch.str()).split('\n', Qt::SkipEmptyParts);
    QStringList words(chart.SeriesCount());
    // `words` is indexed by series number and sized by the chart, so the style table must not list
    // more series than the chart has.
    for (std::size_t index = 0; index < chart.Style().Series.size(); ++index) {
      const TChartSeries& s = chart.Style().Series[index];
      words[static_cast<qsizetype>(index)] = QString::fromStdString(
          CsvField(s.Meaning) + ',' + CsvField(s.XQuantity) + ',' + CsvField(s.XUnit) + ',' +
          CsvField(s.YQuantity) + ',' + CsvField(s.YUnit));
    }
    // The five fields are joined by four commas, so a series with a style entry never has empty
    // words, even if its texts are blank. An empty string here means the table has no entry for
    // that series.
    for (int series = 0; series < chart.SeriesCount(); ++series)
      QVERIFY2(!words[series].isEmpty(), qPrintable(QString::number(series)));
    // Row 0 is the header and is skipped. The first field of a data row is its series number, so a
    // row beginning "2," gets words[2] appended after a comma.
    for (qsizetype row = 1; row < expected.size(); ++row)
      expected[row] += ',' + words[expected[row].section(',', 0, 0).toInt()];
    expected[0] = "series,x,y,name,x_quantity,x_unit,y_quantity,y_unit";
    const QStringList written = QString::fromUtf8(ReadAll(path)).split('\n', Qt::SkipEmptyParts);
    // Two files holding just a header would also compare equal, so at least one data row is
    // required.
    QVERIFY(written.size() > 1);
    QCOMPARE(written, expected);
  }
  // Units where a reader needs them: Chart3's load in kG.
  QVERIFY(ReadAll(directory.filePath("Chart3.csv")).contains(",MaxLoad,kG\n"));
}

void TExportTest::StateJsonIsTheBatchJson() {
  TShownForm shown;
  shown.SetCell(2, 1, "30");
  shown.Form->BitBtn2()->click();
  QTemporaryDir directory;
  const QString path = directory.filePath("state.json");
  QVERIFY(shown.Form->SaveStateTo(path));
  // The expected text is taken after the save, from the same program, so the bytes match only if
  // saving leaves the written state as it was.
  std::ostringstream expected;
  WriteStateJson(*shown.Program, expected);
  const QByteArray written = ReadAll(path);
  QCOMPARE(written, QByteArray::fromStdString(expected.str()));
  // These two checks keep the comparison above from passing on two empty texts.
  QVERIFY(written.contains("necksim-state/1"));
  QVERIFY(written.contains("\"heterogeneity\""));
  // The directory "missing" is never created, so the save has to report failure.
  QVERIFY(!shown.Form->SaveStateTo(directory.filePath("missing/state.json")));
}

namespace {
// What a poppler tool prints for `pdf`, or a null string when it cannot run.
QString Poppler(const QString& tool, const QStringList& arguments) {
  QProcess process;
  process.start(tool, arguments);
  // The wait is 30 seconds and also fails if the tool never started. On a timeout the QProcess
  // destructor kills the tool. The exit status is tested before the exit code, which means nothing
  // after a crash.
  if (!process.waitForFinished(30'000) || process.exitStatus() != QProcess::NormalExit ||
      process.exitCode() != 0)
    return {};
  return QString::fromUtf8(process.readAllStandardOutput());
}
}  // namespace

// A chart's PDF is a vector drawing: no raster image in it, its texts (ticks, axis titles, the
// labels over Chart3) text that can be extracted.
void TExportTest::ChartPdfHoldsNoRasterImage_data() {
  QTest::addColumn<int>("number");
  QTest::addColumn<QString>("text");  // one text the page must hold
  QTest::newRow("Chart1") << 1 << "lg(A";
  QTest::newRow("Chart3 with its labels") << 3 << "Label1";
}

void TExportTest::ChartPdfHoldsNoRasterImage() {
  QFETCH(int, number);
  QFETCH(QString, text);
  // A missing tool fails the test instead of skipping it, so the check cannot drop out unnoticed.
  if (QStandardPaths::findExecutable("pdfimages").isEmpty())
    QFAIL("pdfimages (poppler-utils, in scripts/lib.sh's packages) is needed");
  TShownForm shown;
  shown.Form->BitBtn2()->click();
  shown.Form->BitBtn3()->click();
  QTemporaryDir directory;
  const QString pdf = directory.filePath("chart.pdf");
  QVERIFY(shown.Form->Chart(number)->SaveImage(pdf));
  const QString images = Poppler("pdfimages", {"-list", pdf});
  // An empty string still splits into one part, so without this check a failed tool would show up
  // only as a wrong line count.
  QVERIFY(!images.isNull());
  // The header line and its rule, then one line an image: none.
  QCOMPARE(images.trimmed().split('\n').size(), 2);
  // The "-" sends the text to standard output, which is where Poppler() reads it.
  const QString words = Poppler("pdftotext", {pdf, "-"});
  QVERIFY2(words.contains(text), qPrintable(words));
  const QString info = Poppler("pdfinfo", {pdf});
  const QSize size = shown.Form->Chart(number)->size();
  // One widget pixel becomes one PDF point: a 570 by 321 chart must give "570 x 321 pts". The " +"
  // takes up the padding spaces after the colon.
  const QRegularExpression page(
      QStringLiteral("Page size: +%1 x %2 pts").arg(size.width()).arg(size.height()));
  QVERIFY2(info.contains(page), qPrintable(info));
}

// A PNG at a chosen scale is drawn at that scale, not the screen's picture enlarged.
void TExportTest::ChartPngAtAChosenScale() {
  TShownForm shown;
  shown.Form->BitBtn2()->click();
  shown.Form->BitBtn3()->click();
  const TChartView& chart = *shown.Form->Chart(3);
  // The scale is looked up from the filter's own entry, so these checks depend on the order of the
  // list: the first gives 0, the third 4.
  QCOMPARE(TChartView::ImageScale(TChartView::ImageFilters()[0]), 0.0);
  QCOMPARE(TChartView::ImageScale(TChartView::ImageFilters()[2]), 4.0);
  QTemporaryDir directory;
  const QString path = directory.filePath("Chart3.png");
  QVERIFY(chart.SaveImage(path, nullptr, 2));
  const QImage twice(path);
  QCOMPARE(twice.size(), chart.size() * 2);
  // Sharp, not enlarged: a line one pixel wide on the screen is two image pixels wide, and an
  // enlarged copy's columns would come in identical pairs everywhere.
  const QImage screen = chart.Picture().convertToFormat(QImage::Format_RGB32);
  // Both images are brought to one format first, since QImage can compare as unequal for a format
  // difference alone.
  const QImage large = twice.convertToFormat(QImage::Format_RGB32);
  // The default scaling is the fast one, which repeats each pixel as a two by two block.
  const QImage enlarged = screen.scaled(screen.size() * 2);
  QVERIFY(large != enlarged);
  // A blank image would differ from the enlarged copy too, so a minimum of dark pixels shows that
  // something was drawn.
  int dark = 0;
  for (int y = 0; y < large.height(); ++y)
    for (int x = 0; x < large.width(); ++x) dark += qGray(large.pixel(x, y)) < 64;
  QVERIFY(dark > 1000);
}

void TExportTest::ChartAndPictureImagesAreWritten() {
  TShownForm shown;
  shown.Form->BitBtn2()->click();
  shown.Form->BitBtn3()->click();
  QTemporaryDir directory;
  const QString png = directory.filePath("chart.png");
  const QString pdf = directory.filePath("chart.pdf");
  // The two calls differ only in the path's suffix, and that decides between PNG and PDF.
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
  // Without activation the program is rendered just as constructed, with no command pressed.
  if (activated) {
    FormActivate(program);
    QVERIFY(!Press(program, TCommand::Heterogeneity).has_value());
  }
  // These values are taken before rendering and compared at the end: a cell edit, a new notice or
  // a recorded press would move one of them.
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
  // A file that is missing or unreadable loads as a null image of size 0 by 0, so this also proves
  // that each image was written.
  for (const TRow& row : rows) QCOMPARE(QImage(directory.filePath(row.File)).size(), row.Size);

  const QImage window(directory.filePath("window.png"));
  // Image1 starts at (8, 574) in the window, so the sample is pixel (108, 584), well within its
  // 440 by 120 area.
  const QColor specimen = window.pixelColor(8 + 100, 574 + 10);  // inside Image1
  // The heterogeneity command fills the picture white; with no press nothing has been painted
  // there.
  if (activated)
    QCOMPARE(specimen, QColor(Qt::white));
  else
    QCOMPARE(specimen, QColor(0xF0, 0xF0, 0xF0));  // the window's background shows through

  // For the second row this means that rendering must not activate the program as a side effect.
  QCOMPARE(program.Activated, activated);
  QCOMPARE(program.Board.Revision(), boardRevision);
  QCOMPARE(program.Image2.Operations().size(), notices);
  QCOMPARE(program.Presses.size(), presses);
}

}  // namespace necksim::testing
