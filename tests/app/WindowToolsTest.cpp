// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowToolsTest.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QWheelEvent>

#include "AppTestSupport.h"
#include "Version.h"
#include "app/Application.h"
#include "app/BoardGrid.h"
#include "app/ChartView.h"
#include "app/ChartWindow.h"
#include "app/Dialogs.h"
#include "app/GlyphButton.h"
#include "app/Help.h"
#include "app/PictureView.h"

namespace necksim::testing {

namespace {
void Wheel(QWidget* widget, int steps) {
  const QPointF centre(widget->width() / 2.0, widget->height() / 2.0);
  QWheelEvent event(centre, widget->mapToGlobal(centre), QPoint(), QPoint(0, 120 * steps),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(widget, &event);
}

// Pixels of `image` inside `area` that differ from `other` at the same place.
int DifferingPixels(const QImage& image, const QImage& other, const QRect& area) {
  int count = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      count += image.pixel(x, y) != other.pixel(x, y);
  return count;
}
}  // namespace

void TWindowToolsTest::ChartWindowFollowsAPressAndKeepsItsOwnZoom() {
  TShownForm shown;
  TForm1& form = *shown.Form;
  form.BitBtn2()->click();
  form.BitBtn3()->click();
  TChartWindow* window = form.OpenChartWindow(1);
  QVERIFY(QTest::qWaitForWindowExposed(window));
  TChartView& large = *window->View();
  TChartView& small = *form.Chart(1);
  QVERIFY(large.width() > small.width() && large.height() > small.height());
  for (int series = 0; series < 5; ++series)
    QCOMPARE(large.GraphPointCount(series), small.GraphPointCount(series));

  // Its own zoom: the wheel narrows its axes and leaves the main chart's alone.
  const std::vector<double> mainFitted = small.AxisRanges();
  const std::vector<double> fitted = large.AxisRanges();
  Wheel(large.PlotWidget(), 2);
  const std::vector<double> zoomed = large.AxisRanges();
  QVERIFY(zoomed[1] - zoomed[0] < fitted[1] - fitted[0]);
  QVERIFY(zoomed[3] - zoomed[2] < fitted[3] - fitted[2]);
  QCOMPARE(small.AxisRanges(), mainFitted);
  // A press that leaves the chart alone leaves the zoom too.
  form.BitBtn2()->click();
  QCOMPARE(large.AxisRanges(), zoomed);

  // A press that redraws the chart: the window follows, its axes fitted anew, as the main view's.
  shown.SetCell(3, 9, "500");  // epsmax: a shorter curve
  form.BitBtn3()->click();
  QCOMPARE(shown.Program->Presses.back().Error, std::nullopt);
  for (int series = 0; series < 5; ++series)
    QCOMPARE(large.GraphPointCount(series), small.GraphPointCount(series));
  QCOMPARE(large.AxisRanges()[1], small.AxisRanges()[1]);
  QVERIFY(large.AxisRanges() != zoomed);
  window->close();
}

void TWindowToolsTest::ChartWindowsOpenFromTheFootTextAndCloseWithTheWindow() {
  TShownForm shown;
  TForm1& form = *shown.Form;
  for (int number = 1; number <= static_cast<int>(ChartCount); ++number) {
    TChartView& chart = *form.Chart(number);
    const QRect foot = chart.FootRect();
    QVERIFY(!foot.isEmpty());
    QTest::mouseDClick(chart.PlotWidget(), Qt::LeftButton, {}, foot.center());
    QCOMPARE(form.ChartWindows().size(), static_cast<std::size_t>(number));
    QCOMPARE(&form.ChartWindows().back()->View()->Chart(), &chart.Chart());
  }
  // Russian titles; only Chart3's window has the labels.
  QCOMPARE(form.ChartWindows()[2]->windowTitle(), QString("График Chart3 — necksim"));
  QVERIFY(form.ChartWindows()[0]->View()->findChildren<QLabel*>().isEmpty());
  QCOMPARE(form.ChartWindows()[2]->View()->findChildren<QLabel*>().size(), 5);
  form.close();
  QTRY_VERIFY(form.ChartWindows().empty());
}

namespace {
// The texts of the menu a right click on `chart`'s plot opens.
QStringList MenuOf(TChartView& chart) {
  TModalCatcher catcher;
  const QPoint at = chart.PlotArea().center() - chart.PlotWidget()->pos();
  QTest::mousePress(chart.PlotWidget(), Qt::RightButton, {}, at);
  QTest::mouseRelease(chart.PlotWidget(), Qt::RightButton, {}, at);
  return catcher.Menus.empty() ? QStringList() : catcher.Menus.front();
}
}  // namespace

// In Chart3's own window the labels keep their place inside the plot area, whatever its size,
// clear of the axis' tick labels; the window offers no "Открыть в отдельном окне" of itself.
void TWindowToolsTest::ChartWindowPlacesTheLabelsInItsPlotArea() {
  TShownForm shown;
  TForm1& form = *shown.Form;
  shown.SetCell(3, 7, "3000");
  form.ModeItem(2)->click();  // the m, E, A mode: its probes write the labels
  form.BitBtn2()->click();
  form.BitBtn3()->click();
  form.BitBtn4()->click();
  QVERIFY(form.Label(2)->text() != QStringLiteral("Label2"));
  TChartWindow* window = form.OpenChartWindow(3);
  QVERIFY(QTest::qWaitForWindowExposed(window));
  TChartView& large = *window->View();
  for (const QSize size : {QSize(1100, 620), QSize(700, 420)}) {
    window->resize(size);
    QTRY_COMPARE(large.width(), size.width());  // the buttons above take some of the height
    QTRY_VERIFY(large.PlotArea().width() > size.width() / 2);
    const QRect area = large.PlotArea();
    for (int number = 1; number <= 5; ++number) {
      const auto* label = large.findChild<QLabel*>(QStringLiteral("Label%1").arg(number));
      QVERIFY(label != nullptr);
      QCOMPARE(label->pos(), area.topLeft() + QPoint(12, 75 + 30 * (number - 1)));
      QCOMPARE(label->text(), form.Label(number)->text());
    }
  }
  // The main window's labels stay where they were.
  QCOMPARE(form.Label(1)->pos(), QPoint(55, 90));
  QCOMPARE(form.Label(5)->pos(), QPoint(55, 210));

  const QString open = QStringLiteral("Открыть в отдельном окне");
  QVERIFY(MenuOf(*form.Chart(3)).contains(open));
  const QStringList own = MenuOf(large);
  QVERIFY(own.contains(QStringLiteral("Сбросить масштаб")));
  QVERIFY(!own.contains(open));
  // A double click on its foot text opens no further window.
  QTest::mouseDClick(large.PlotWidget(), Qt::LeftButton, {}, large.FootRect().center());
  QCOMPARE(form.ChartWindows().size(), std::size_t{1});
  window->close();
}

void TWindowToolsTest::SavedChart3HasItsLabels() {
  TShownForm shown;
  TForm1& form = *shown.Form;
  // A short run in the m, E, A mode: its probes write the labels.
  shown.SetCell(3, 7, "3000");
  form.ModeItem(2)->click();
  form.BitBtn2()->click();
  form.BitBtn3()->click();
  form.BitBtn4()->click();
  QCOMPARE(shown.Program->Presses.back().Error, std::nullopt);
  QVERIFY(!shown.Program->Presses.back().Run->Probes.empty());
  QVERIFY(form.Label(2)->text() != QStringLiteral("Label2"));

  QTemporaryDir directory;
  const QString png = directory.filePath("Chart3.png");
  TChartView& chart = *form.Chart(3);
  QVERIFY(chart.SaveImage(png));
  const QImage saved = QImage(png).convertToFormat(QImage::Format_RGB32);
  QCOMPARE(saved.size(), chart.size());
  // The plot alone, placed where it lies in the chart: the labels' boxes differ from it, and
  // only there.
  QImage plot(chart.size(), QImage::Format_RGB32);
  plot.fill(saved.pixel(0, 0));
  {
    QPainter painter(&plot);
    painter.drawImage(chart.PlotWidget()->pos(), chart.PlotWidget()->grab().toImage());
  }
  for (int number = 1; number <= 5; ++number) {
    QLabel* label = form.Label(number);
    const QRect box = label->geometry() & QRect(QPoint(), chart.size());
    QVERIFY2(DifferingPixels(saved, plot, box) > 0, qPrintable(label->objectName()));
  }
  const QRect below(2, chart.height() - 30, chart.width() - 4, 20);  // the foot text, no label
  QCOMPARE(DifferingPixels(saved, plot, below), 0);

  // The batch driver's Chart3.png is the same picture.
  QVERIFY(RenderPng(*shown.Program, directory.path().toStdString()).empty());
  QCOMPARE(QImage(directory.filePath("Chart3.png")).convertToFormat(QImage::Format_RGB32), saved);
}

void TWindowToolsTest::ConfirmationBoxSpeaksRussian() {
  TShownForm shown;
  TModalCatcher catcher(QMessageBox::No);
  emit shown.Form->StringGrid1()->RestoreDefaultsRequested();
  QCOMPARE(catcher.Boxes.size(), std::size_t{1});
  QStringList texts = catcher.Boxes[0].ButtonTexts;
  texts.sort();
  QCOMPARE(texts, (QStringList{"Да", "Нет"}));
}

void TWindowToolsTest::SaveNamesGetTheFilterExtension_data() {
  QTest::addColumn<QString>("path");
  QTest::addColumn<QString>("filter");
  QTest::addColumn<QString>("expected");
  QTest::newRow("no extension, PNG") << "/tmp/chart"
                                     << "PNG (*.png)"
                                     << "/tmp/chart.png";
  QTest::newRow("no extension, PDF") << "/tmp/chart"
                                     << "PDF (*.pdf)"
                                     << "/tmp/chart.pdf";
  QTest::newRow("own extension kept") << "/tmp/chart.PNG"
                                      << "PDF (*.pdf)"
                                      << "/tmp/chart.PNG";
  QTest::newRow("dot in a folder") << "/tmp/a.b/chart"
                                   << "CSV (*.csv)"
                                   << "/tmp/a.b/chart.csv";
  QTest::newRow("filter without pattern") << "/tmp/chart"
                                          << "Все файлы (*)"
                                          << "/tmp/chart";
}

void TWindowToolsTest::SaveNamesGetTheFilterExtension() {
  QFETCH(QString, path);
  QFETCH(QString, filter);
  QFETCH(QString, expected);
  QCOMPARE(WithFilterExtension(path, filter), expected);
}

void TWindowToolsTest::SaveAsksBeforeReplacingTheFinalName_data() {
  QTest::addColumn<QString>("typed");     // in the file chooser, CSV filter
  QTest::addColumn<QString>("existing");  // the file already there
  QTest::addColumn<int>("answer");        // to the replace question
  QTest::addColumn<QString>("expected");  // the name saved to; empty: nothing saved
  QTest::addColumn<bool>("asked");
  QTest::newRow("typed without extension, final name exists, no")
      << "ru_chart3"
      << "ru_chart3.csv" << int(QMessageBox::No) << "" << true;
  QTest::newRow("typed without extension, final name exists, yes")
      << "ru_chart3"
      << "ru_chart3.csv" << int(QMessageBox::Yes) << "ru_chart3.csv" << true;
  QTest::newRow("only the typed name exists")
      << "ru_chart3"
      << "ru_chart3" << int(QMessageBox::No) << "ru_chart3.csv" << false;
  QTest::newRow("typed with extension, exists, no")
      << "ru_chart3.csv"
      << "ru_chart3.csv" << int(QMessageBox::No) << "" << true;
  QTest::newRow("new name") << "other"
                            << "ru_chart3.csv" << int(QMessageBox::No) << "other.csv" << false;
}

void TWindowToolsTest::SaveAsksBeforeReplacingTheFinalName() {
  QFETCH(QString, typed);
  QFETCH(QString, existing);
  QFETCH(int, answer);
  QFETCH(QString, expected);
  QFETCH(bool, asked);
  QTemporaryDir directory;
  QFile old(directory.filePath(existing));
  QVERIFY(old.open(QIODevice::WriteOnly));
  old.close();
  TShownForm shown;
  TFileDialogAnswer dialog(directory.filePath(typed));
  TModalCatcher catcher(static_cast<QMessageBox::StandardButton>(answer));
  const QString path =
      AskSavePath(shown.Form.get(), QStringLiteral("Chart3.csv"), QStringLiteral("CSV (*.csv)"));
  QCOMPARE(dialog.Seen, 1);
  QCOMPARE(path, expected.isEmpty() ? QString() : directory.filePath(expected));
  QCOMPARE(catcher.Boxes.size(), std::size_t{asked ? 1u : 0u});
  if (asked) {
    QCOMPARE(catcher.Boxes[0].Icon, QMessageBox::Question);
    QCOMPARE(catcher.Boxes[0].Text,
             QStringLiteral("Файл %1 уже существует. Заменить его?").arg(existing));
  }
}

void TWindowToolsTest::BadFilesAreReportedInRussian_data() {
  QTest::addColumn<QString>("content");  // of bad.json; "-": no such file
  QTest::addColumn<QString>("problem");  // after "Файл «…/bad.json» не загружен: "
  QTest::newRow("not JSON") << "LoadingRate = 1.1\n"
                            << "это не JSON (ошибка разбора в строке 1, столбце 1: ";
  QTest::newRow("empty") << ""
                         << "это не JSON (";
  QTest::newRow("no such file") << "-"
                                << "такого файла нет";
  QTest::newRow("no format") << "{}"
                             << "нет поля \"format\" (ожидается \"necksim-run/1\" или "
                                "\"necksim-state/1\")";
  QTest::newRow("unknown format") << R"({"format": "x/1"})"
                                  << "неизвестный формат \"x/1\" (ожидается";
  // A field's problem keeps the reader's words: they quote the file's own English names.
  QTest::newRow("field detail") << R"({"format": "necksim-run/1", "parameters": {"Amax": 1}})"
                                << "parameter 'Amax' must be a text in quotes";
}

void TWindowToolsTest::BadFilesAreReportedInRussian() {
  QFETCH(QString, content);
  QFETCH(QString, problem);
  QTemporaryDir directory;
  const QString path = directory.filePath("bad.json");
  if (content != "-") {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content.toUtf8());
  }
  TShownForm shown;
  const QString text = shown.Form->LoadParametersFrom(path);
  const QString head = QStringLiteral("Файл «%1» не загружен: ").arg(path);
  QVERIFY2(text.startsWith(head + problem), qPrintable(text));
  QVERIFY(!text.contains('\n'));
}

void TWindowToolsTest::AboutNamesVersionLicenceAndCitation() {
  const QString text = AboutText();
  QVERIFY(text.contains(QStringLiteral("necksim ") + NECKSIM_VERSION));
  QVERIFY(text.contains("GPL-3.0-or-later"));
  QVERIFY(text.contains("necksim: a simulator of neck formation in a uniaxial tension test"));
  QVERIFY(text.contains(QStringLiteral("Версия ") + NECKSIM_VERSION));
  QVERIFY(!text.contains("Version") && !text.contains("Licence"));

  TShownForm shown;
  TModalCatcher catcher;
  ShowAbout(shown.Form.get());
  QCOMPARE(catcher.Boxes.size(), std::size_t{1});
  QCOMPARE(catcher.Boxes[0].Text, text);
  QCOMPARE(catcher.Boxes[0].ButtonTexts, QStringList{"OK"});
}

void TWindowToolsTest::GuideShowsRussianThenEnglish() {
  TShownForm shown;
  shown.Form->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(shown.Form.get()));
  QTest::keyClick(shown.Form.get(), Qt::Key_F1);
  TGuideWindow* guide = shown.Form->findChild<TGuideWindow*>();
  QVERIFY(guide != nullptr);
  QVERIFY(QTest::qWaitForWindowExposed(guide));
  QVERIFY(!guide->English());
  QVERIFY(guide->Browser()->toPlainText().startsWith("necksim: руководство пользователя"));
  QTest::mouseClick(guide->LanguageButton(), Qt::LeftButton);
  QVERIFY(guide->English());
  QVERIFY(guide->Browser()->toPlainText().startsWith("necksim user guide"));
  // F1 again raises the same window.
  QCOMPARE(shown.Form->ShowGuide(), guide);
  shown.Form->close();
}

namespace {
// The first link at or after `from` in the browser's document, as its href and its position.
bool NextLink(const QTextDocument& document, int& from, QString& href) {
  for (QTextBlock block = document.findBlock(from); block.isValid(); block = block.next())
    for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
      const QTextFragment piece = fragment.fragment();
      if (piece.position() + piece.length() <= from || !piece.charFormat().isAnchor() ||
          piece.charFormat().anchorHref().isEmpty())
        continue;
      href = piece.charFormat().anchorHref();
      from = piece.position() + piece.length();
      return true;
    }
  return false;
}

// Clicks the middle of the link that ends at `end` in the browser's view, scrolled into view.
void ClickLinkEndingAt(QTextBrowser& browser, int end) {
  QTextCursor cursor(browser.document());
  cursor.setPosition(end - 1);
  browser.setTextCursor(cursor);
  browser.ensureCursorVisible();
  const QPoint at = browser.cursorRect(cursor).center();
  QTest::mouseClick(browser.viewport(), Qt::LeftButton, Qt::NoModifier, at);
}
}  // namespace

void TWindowToolsTest::GuideContentsLinksScrollToTheirHeadings_data() {
  QTest::addColumn<bool>("english");
  QTest::newRow("Russian") << false;
  QTest::newRow("English") << true;
}

// Every contents link of the guide, clicked, brings its heading to the top of the view.
void TWindowToolsTest::GuideContentsLinksScrollToTheirHeadings() {
  QFETCH(bool, english);
  TShownForm shown;
  TGuideWindow* guide = shown.Form->ShowGuide();
  QVERIFY(QTest::qWaitForWindowExposed(guide));
  guide->SetEnglish(english);
  QTextBrowser& browser = *guide->Browser();
  const QString contents = english ? "Contents:" : "Содержание:";
  int from = browser.document()->find(contents).position();
  QVERIFY(from > 0);
  const int contentsEnd = browser.document()
                              ->find(english ? "Citing necksim" : "Как ссылаться на necksim", from)
                              .position();
  int links = 0;
  QString href;
  while (NextLink(*browser.document(), from, href) && from <= contentsEnd) {
    QVERIFY2(href.startsWith('#'), qPrintable(href));
    ClickLinkEndingAt(browser, from);
    ++links;
    // The view moved, and the heading of that name is in it, at its top unless the view is at
    // the document's end.
    const QTextBlock top = browser.cursorForPosition(QPoint(4, 4)).block();
    const QScrollBar* bar = browser.verticalScrollBar();
    QVERIFY2(bar->value() > 0, qPrintable(href));
    bool found = false;
    for (QTextBlock block = top; block.isValid() && !found; block = block.next()) {
      if (browser.cursorRect(QTextCursor(block)).top() > browser.viewport()->height()) break;
      if (block.blockFormat().headingLevel() == 0) continue;
      for (auto fragment = block.begin(); !found && !fragment.atEnd(); ++fragment)
        found = fragment.fragment().charFormat().anchorNames().contains(href.mid(1));
    }
    QVERIFY2(found, qPrintable(href + " shows " + top.text()));
    QCOMPARE(guide->English(), english);
    browser.verticalScrollBar()->setValue(0);
  }
  QVERIFY(links >= 10);  // the loop did walk the contents
}

// The Russian guide's link to the English one switches the title and the button too.
void TWindowToolsTest::GuideLinkToTheOtherLanguageSwitchesTheWindow() {
  TShownForm shown;
  TGuideWindow* guide = shown.Form->ShowGuide();
  QVERIFY(QTest::qWaitForWindowExposed(guide));
  QTextBrowser& browser = *guide->Browser();
  int from = 0;
  QString href;
  while (NextLink(*browser.document(), from, href) && href != "guide.md") {
  }
  QCOMPARE(href, QString("guide.md"));
  ClickLinkEndingAt(browser, from);
  QVERIFY(browser.toPlainText().startsWith("necksim user guide"));
  QVERIFY(guide->English());
  QCOMPARE(guide->windowTitle(), QString("necksim: user guide"));
  QCOMPARE(guide->LanguageButton()->text(), QString("Русский"));
  // And back by the English guide's link.
  from = 0;
  while (NextLink(*browser.document(), from, href) && href != "guide.ru.md") {
  }
  ClickLinkEndingAt(browser, from);
  QVERIFY(!guide->English());
  QCOMPARE(guide->windowTitle(), QString("necksim: руководство пользователя"));
  QCOMPARE(guide->LanguageButton()->text(), QString("English"));
}

void TScreenTest::WindowLiesOnTheAvailableScreen() {
  TShownForm shown;
  TForm1& form = *shown.Form;
  const QRect available = form.screen()->availableGeometry();
  qInfo("screen %dx%d at a pixel ratio of %.2f; window frame %d,%d %dx%d", available.width(),
        available.height(), form.devicePixelRatioF(), form.frameGeometry().x(),
        form.frameGeometry().y(), form.frameGeometry().width(), form.frameGeometry().height());
  QVERIFY(available.contains(form.frameGeometry()));
  // Where the whole layout does not fit, the client area scrolls to every control.
  const QSize viewport = form.Scroller()->viewport()->size();
  if (viewport.width() < form.ClientArea()->width())
    QVERIFY(form.Scroller()->horizontalScrollBar()->maximum() > 0);
  if (viewport.height() < form.ClientArea()->height())
    QVERIFY(form.Scroller()->verticalScrollBar()->maximum() > 0);
  // The pictures are painted at the screen's pixel ratio, their operations as recorded.
  form.BitBtn2()->click();
  const QImage& canvas = form.Image1()->Canvas();
  QCOMPARE(canvas.devicePixelRatio(), form.devicePixelRatioF());
  QCOMPARE(canvas.size(), QSize(440, 120) * form.devicePixelRatioF());
}

}  // namespace necksim::testing
