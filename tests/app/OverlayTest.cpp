// SPDX-License-Identifier: GPL-3.0-or-later
#include "OverlayTest.h"

#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "AppTestSupport.h"
#include "app/ChartView.h"
#include "app/ChartWindow.h"
#include "app/GlyphButton.h"

namespace necksim::testing {

namespace {
// A short run that reaches a neck-free load curve on Chart3 (series 1) and Chart4's diameters.
constexpr const char* ShortRun = "3,7=3000";

// Returns a copy in drawing order, so a caller can keep a run's curve after the next press has
// redrawn the chart.
std::vector<TPoint> Points(const TChart& chart, int series) {
  std::vector<TPoint> points;
  chart.Series(series).ForEachPoint([&](TPoint p) { points.push_back(p); });
  return points;
}

// The measured file: every fifth point of Chart3's series 1 back to its elongation, the load in N
// and 1 kG above the run's, so that the misfit against this run is 1 kG.
QString WriteMeasured(const QString& directory, const TChart& chart3, qsizetype& count) {
  // An empty path tells that the file could not be opened; the count is then left as it was.
  const QString path = directory + "/measured.csv";
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return {};
  file.write("Specimen,Elongation,Load_N\n");
  const std::vector<TPoint> run = Points(chart3, 1);
  count = 0;
  for (std::size_t i = 0; i < run.size(); i += 5) {
    const double x = run[i].X;
    // Undoes the chart's horizontal scale, where elongations below 0.01 are stretched 30 times to
    // the left of zero: x = -0.3 gives -0.01 + 0.01 = 0, x = 0.09 gives 0.1. Both branches meet at
    // 0.01 for x = 0.
    const double elongation = x < 0 ? x / 30 + 0.01 : x + 0.01;
    // A load of 100 kG is written as 101 * 9.80665 = 990.47165 N. Seventeen significant digits
    // bring a double back unchanged, so the conversion adds no visible error to the misfit.
    // QString::arg writes %1 with a decimal point whatever the default locale is.
    file.write(QStringLiteral("A,%1,%2\n")
                   .arg(elongation, 0, 'g', 17)
                   .arg((run[i].Y + 1) * 9.80665, 0, 'g', 17)
                   .toUtf8());
    ++count;
  }
  // The QFile goes out of scope here, which writes its buffer out before the caller loads the
  // path.
  return path;
}

// Two runs pinned (the short run, then with a loading rate of 0.002) and the measured curve loaded,
// in Chart3's window; the board's rate then as in the second run.
struct TCompared {
  // Declared first and so destroyed last: the form that opened Window outlives the other members.
  TShownForm Shown;
  TChartWindow* Window = nullptr;
  std::vector<TPoint> FirstRun, SecondRun;
  // The number of data rows written to the measured file, which the legend and the overlay's point
  // count must repeat.
  qsizetype Measured = 0;
  QTemporaryDir Directory;

  // The order matters: each run is copied and pinned before the next press replaces Chart3's
  // series, and the measured file is derived from the second run, the one still on the chart when
  // it is loaded.
  TCompared() {
    TForm1& form = *Shown.Form;
    Shown.SetCells(ShortRun);
    form.BitBtn2()->click();
    form.BitBtn3()->click();
    form.BitBtn4()->click();
    Window = form.OpenChartWindow(3);
    FirstRun = Points(Shown.Program->Chart3(), 1);
    QTest::mouseClick(Window->PinButton(), Qt::LeftButton);
    Shown.SetCell(1, 3, "0.002");
    // Only the last of the three buttons is pressed again; the second run uses what the first two
    // presses prepared.
    form.BitBtn4()->click();
    SecondRun = Points(Shown.Program->Chart3(), 1);
    QTest::mouseClick(Window->PinButton(), Qt::LeftButton);
    const QString measured = WriteMeasured(Directory.path(), Shown.Program->Chart3(), Measured);
    // LoadMeasured returns the problem as text, so an empty string means that the curve was taken.
    QCOMPARE(Window->LoadMeasured(measured), QString());
  }
};

// Each measured load lies 1 kG above the run, so the root of the mean square is exactly 1 kG, or
// 9.80665 N, shown as 9,81.
QString Legend(const TCompared& compared) {
  return QStringLiteral("Эксперимент (measured.csv): RMSE 1 кГ (9,81 Н) по %1 точкам")
      .arg(compared.Measured);
}
}  // namespace

void TOverlayTest::PinnedRunsAndAMeasuredCurveOverChart3() {
  // The Russian default holds only while the form, the runs and the measured file are made; the C
  // locale is set back before the checks. The pins' labels must keep their decimal point, as in
  // 0.002, all the same.
  QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
  TCompared compared;
  QLocale::setDefault(QLocale::c());
  TChartWindow& window = *compared.Window;
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  QCOMPARE(window.PinButton()->text(), QString("Закрепить кривые"));
  QCOMPARE(window.UnpinButton()->text(), QString("Убрать закреплённые"));
  QCOMPARE(window.MeasuredButton()->text(), QString("Загрузить эксперимент…"));
  // Guards the checks below: with empty curves, or two runs ending in the same point, a pin
  // holding the wrong run could not be told from the right one.
  QVERIFY(compared.FirstRun.size() > 10 && compared.SecondRun.size() > 10);
  QVERIFY(compared.FirstRun.back().X != compared.SecondRun.back().X ||
          compared.FirstRun.back().Y != compared.SecondRun.back().Y);

  const TChartView& view = *window.View();
  // The current run comes first, then the pins in the order they were made, then the measured
  // curve. A pin names only the cells that differ from the defaults, and not in the order they
  // were typed: CycleLimit was set before LoadingRate.
  QCOMPARE(view.LegendTexts(),
           (QStringList{"Текущий расчёт", "Закреплено 1: CycleLimit=3000",
                        "Закреплено 2: LoadingRate=0.002; CycleLimit=3000", Legend(compared)}));
  // A pin of the board's defaults says so.
  QCOMPARE(PinnedLegend(3, TOverlay{}), QString("Закреплено 3: значения по умолчанию"));
  // The graphs: the current run's entry (no points), each pin's curve with its run's points
  // (in the default mode only the first repeat draws), the measured points.
  const std::vector<int> counts = view.OverlayPointCounts();
  // The size is checked first because the entries are indexed below and again after the next
  // press.
  QCOMPARE(counts.size(), std::size_t{4});
  QCOMPARE(counts[0], 0);
  QCOMPARE(counts[1], static_cast<int>(compared.FirstRun.size()));
  QCOMPARE(counts[2], static_cast<int>(compared.SecondRun.size()));
  QCOMPARE(counts[3], static_cast<int>(compared.Measured));
  // The same pin in the program's own list, which must hold the run's points and not merely as
  // many of them.
  const std::vector<TOverlay>& overlays = compared.Shown.Program->Overlays.All();
  QCOMPARE(overlays[0].Curves[0].Points.size(), compared.FirstRun.size());
  QCOMPARE(overlays[0].Curves[0].Points.back().Y, compared.FirstRun.back().Y);

  // A later press leaves the pins; the measured curve's misfit follows the current run.
  compared.Shown.SetCell(1, 3, "0.003");
  // A third run at another rate. The stored counts are those from before the press, so equal
  // numbers show that the pins did not follow it.
  compared.Shown.Form->BitBtn4()->click();
  QCOMPARE(view.OverlayPointCounts()[1], counts[1]);
  QCOMPARE(view.OverlayPointCounts()[2], counts[2]);
  // The file's points are fixed while the run under them has changed, so the RMSE in the fourth
  // entry can no longer be 1 kG.
  QVERIFY(view.LegendTexts()[3] != Legend(compared));
  // The main window's chart shows none of it.
  QVERIFY(compared.Shown.Form->Chart(3)->LegendTexts().isEmpty());
  QVERIFY(compared.Shown.Form->Chart(3)->OverlayPointCounts().empty());

  // "Убрать закреплённые" takes the pins away, the measured curve stays.
  QTest::mouseClick(window.UnpinButton(), Qt::LeftButton);
  // The current run and the measured curve are left, the latter now at index 1. Its number is not
  // compared, since it belongs to the third run.
  QCOMPARE(view.LegendTexts().size(), 2);
  QVERIFY(view.LegendTexts()[1].startsWith("Эксперимент (measured.csv): RMSE "));
  // The button depends on pins alone: it is disabled although the measured overlay is still there.
  QVERIFY(!window.UnpinButton()->isEnabled());
}

// Pins through PinCurves instead of the button, and checks what is stored as well as what the view
// shows.
void TOverlayTest::Chart4PinsItsDiameters() {
  TShownForm shown;
  shown.SetCells(ShortRun);
  shown.Form->BitBtn2()->click();
  shown.Form->BitBtn3()->click();
  shown.Form->BitBtn4()->click();
  TChartWindow* window = shown.Form->OpenChartWindow(4);
  // Chart4's window has no button for a measured curve, and the accessor says so with null.
  QCOMPARE(window->MeasuredButton(), nullptr);
  window->PinCurves();
  // Repeat 1's thickest and thinnest sections (series 2 and 3), not the uniform bounds.
  const TOverlay& pin = shown.Program->Overlays.All().at(0);
  QCOMPARE(pin.Chart, std::string("Chart4"));
  QCOMPARE(pin.Curves.size(), std::size_t{2});
  QCOMPARE(pin.Curves[0].Series, 2);
  QCOMPARE(pin.Curves[1].Series, 3);
  // The stored label holds only the changed cells; the words and the number before it in the
  // legend below are added for display.
  QCOMPARE(pin.Label, std::string("CycleLimit=3000"));
  QCOMPARE(window->View()->LegendTexts(),
           (QStringList{"Текущий расчёт", "Закреплено 1: CycleLimit=3000"}));
  // Chart3's window shows no pin of Chart4.
  TChartWindow* third = shown.Form->OpenChartWindow(3);
  // The program keeps one list for all charts, and the pin's Chart name decides which window shows
  // it.
  QVERIFY(third->View()->LegendTexts().isEmpty());
}

void TOverlayTest::OverlaysAreExported() {
  TCompared compared;
  const TChartView& view = *compared.Window->View();
  const QString csv = compared.Directory.filePath("Chart3.csv");
  QVERIFY(view.ExportCsv(csv));
  QFile file(csv);
  QVERIFY(file.open(QIODevice::ReadOnly));
  // Skips the empty part that the final line break would leave.
  const QStringList rows = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
  // The chart's own series are numbered from 0, so the overlays continue at this number: the two
  // pins, then the measured curve.
  const int series = compared.Shown.Program->Chart3().SeriesCount();
  // Picks rows by their first field, compared as text, so the header row never matches.
  const auto rowsOf = [&](int number) {
    QStringList found;
    for (const QString& row : rows)
      if (row.section(',', 0, 0) == QString::number(number)) found << row;
    return found;
  };
  QCOMPARE(rowsOf(series).size(), static_cast<qsizetype>(compared.FirstRun.size()));
  // The name of a pinned curve ends with the series it was copied from.
  QVERIFY(rowsOf(series).front().contains(",Закреплено 1: CycleLimit=3000 (series 1),"));
  QVERIFY(rowsOf(series).front().endsWith(",MaxLoad,kG"));
  QCOMPARE(rowsOf(series + 1).size(), static_cast<qsizetype>(compared.SecondRun.size()));
  QCOMPARE(rowsOf(series + 2).size(), compared.Measured);
  QVERIFY(rowsOf(series + 2).front().contains(",Эксперимент (measured.csv): RMSE 1 кГ"));
  QVERIFY(rowsOf(series + 2).front().endsWith(",kG"));
  // Nothing follows the measured curve: the legend's entry for the current run has no points of
  // its own and adds no series.
  QVERIFY(rowsOf(series + 3).isEmpty());

  // The PDF draws them as vectors, with the legend as text.
  const QString pdf = compared.Directory.filePath("Chart3.pdf");
  QVERIFY(view.SaveImage(pdf));
  QProcess images, text;
  images.start("pdfimages", {"-list", pdf});
  QVERIFY(images.waitForFinished(30'000));
  // With -list, pdfimages prints two header lines and then one line for each image, so two lines
  // mean that the PDF holds no raster image.
  QCOMPARE(QString::fromUtf8(images.readAllStandardOutput()).trimmed().split('\n').size(), 2);
  // The dash sends the extracted text to standard output instead of a file.
  text.start("pdftotext", {pdf, "-"});
  QVERIFY(text.waitForFinished(30'000));
  const QString words = QString::fromUtf8(text.readAllStandardOutput());
  QVERIFY2(words.contains("Закреплено 2: LoadingRate=0.002; CycleLimit=3000"), qPrintable(words));
  QVERIFY(words.contains("Текущий расчёт"));
  // And the PNG holds the pins' colours, which the main window's chart does not.
  const QImage picture = view.Picture().convertToFormat(QImage::Format_RGB32);
  const QImage main =
      compared.Shown.Form->Chart(3)->Picture().convertToFormat(QImage::Format_RGB32);
  // Counts clearly blue pixels: (0, 0, 255) is one, while black lacks the blue and white has too
  // much red and green. The main window's chart must give 0, which ties the pixels counted in the
  // other picture to the overlays.
  const auto bluish = [](const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        count += c.blue() > 150 && c.red() < 120 && c.green() < 120;
      }
    return count;
  };
  QVERIFY(bluish(picture) > 20);
  QCOMPARE(bluish(main), 0);
}

void TOverlayTest::StateCarriesTheOverlaysAndAReplayShowsThem() {
  TCompared compared;
  const QString state = compared.Directory.filePath("state.json");
  QVERIFY(compared.Shown.Form->SaveStateTo(state));
  const QStringList saved = compared.Window->View()->LegendTexts();

  TShownForm replayed;
  QCOMPARE(replayed.Form->ReplayFrom(state), QString());
  // Compares the stored overlays themselves; the checks on the window then show that a view opened
  // after the replay draws them.
  QCOMPARE(replayed.Program->Overlays.All(), compared.Shown.Program->Overlays.All());
  TChartWindow* window = replayed.Form->OpenChartWindow(3);
  QVERIFY(QTest::qWaitForWindowExposed(window));
  QCOMPARE(window->View()->LegendTexts(), saved);
  QCOMPARE(window->View()->OverlayPointCounts(), compared.Window->View()->OverlayPointCounts());

  // A state without overlays replays to none, also over a window that had some.
  TShownForm plain;
  plain.Form->BitBtn2()->click();
  const QString none = compared.Directory.filePath("plain.json");
  QVERIFY(plain.Form->SaveStateTo(none));
  QFile file(none);
  QVERIFY(file.open(QIODevice::ReadOnly));
  // A state without overlays leaves the key out altogether instead of writing an empty list.
  QVERIFY(!file.readAll().contains("\"overlays\""));
  // The window opened above stays open, so this replay has to clear its legend as well as the
  // program's list.
  QCOMPARE(replayed.Form->ReplayFrom(none), QString());
  QVERIFY(replayed.Program->Overlays.All().empty());
  QVERIFY(window->View()->LegendTexts().isEmpty());

  // Malformed overlays: the actions are replayed, the overlays refused with one line.
  QFile text(state);
  QVERIFY(text.open(QIODevice::ReadOnly));
  QByteArray bad = text.readAll();
  text.close();
  // QByteArray::replace changes each occurrence, so both pins become invalid and the message names
  // the first one.
  bad.replace("\"kind\":\"pinned\"", "\"kind\":\"guessed\"");
  const QString broken = compared.Directory.filePath("broken.json");
  QFile out(broken);
  QVERIFY(out.open(QIODevice::WriteOnly));
  out.write(bad);
  out.close();
  QCOMPARE(replayed.Form->ReplayFrom(broken),
           QString("Файл «broken.json» не загружен: \"overlays\": overlay 1: \"kind\" must be "
                   "\"pinned\" or \"measured\""));
  // The refusal is for the overlays as a whole: the measured one, which was left intact, is
  // dropped too, while the presses from the actions remain.
  QVERIFY(!replayed.Program->Presses.empty());
  QVERIFY(replayed.Program->Overlays.All().empty());
}

void TOverlayTest::BadMeasuredFilesAreRefused_data() {
  QTest::addColumn<QString>("content");
  QTest::addColumn<QString>("problem");  // after "Файл «bad.csv» не загружен: "
  QTest::newRow("no load column") << "Elongation,Weight\n0.1,1\n"
                                  << "нужны столбцы Elongation и Load_kG (или Load_N); в файле: "
                                     "Elongation, Weight";
  QTest::newRow("unknown unit") << "Elongation,Load_lbf\n0.1,1\n"
                                << "неизвестная единица нагрузки в столбце «Load_lbf» (нужен "
                                   "Load_kG или Load_N)";
  QTest::newRow("both units") << "Elongation,Load_kG,Load_N\n0.1,1,9.8\n"
                              << "столбцы Load_kG и Load_N вместе: нужен один из них";
  QTest::newRow("not a number") << "Elongation,Load_kG\n0.1,1\n0.2,abc\n"
                                << "строка 3: «abc» не число";
  // Quotes do not protect a comma here: "0,2",1 falls into three fields against two in the header.
  QTest::newRow("decimal comma") << "Elongation,Load_kG\n0.1,1\n\"0,2\",1\n"
                                 << "строка 3: 3 полей, в заголовке 2";
  QTest::newRow("negative elongation") << "Elongation,Load_kG\n-0.1,1\n"
                                       << "строка 2: отрицательное удлинение -0.1";
  // The blank line is skipped and not reported as a faulty row, so the complaint is about the
  // missing points.
  QTest::newRow("no points") << "Elongation,Load_kG\n\n"
                             << "в файле нет ни одной точки";
  QTest::newRow("empty") << ""
                         << "файл пуст";
}

void TOverlayTest::BadMeasuredFilesAreRefused() {
  QFETCH(QString, content);
  QFETCH(QString, problem);
  QTemporaryDir directory;
  const QString path = directory.filePath("bad.csv");
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(content.toUtf8());
  // Closing writes the buffer to disk, so that the window reads the full content.
  file.close();
  TShownForm shown;
  TChartWindow* window = shown.Form->OpenChartWindow(3);
  // The message carries the file's name without its directory.
  QCOMPARE(window->LoadMeasured(path), QStringLiteral("Файл «bad.csv» не загружен: ") + problem);
  // Some files have a good row before the bad one; that row must not be kept as a partial curve.
  QVERIFY(shown.Program->Overlays.All().empty());
}

}  // namespace necksim::testing
