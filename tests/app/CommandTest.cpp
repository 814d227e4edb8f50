// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandTest.h"

#include <QApplication>
#include <QKeyEvent>
#include <QRadioButton>
#include <QTest>

#include "AppTestSupport.h"
#include "app/BoardGrid.h"
#include "app/ChartView.h"
#include "app/GlyphButton.h"
#include "app/PictureView.h"

namespace necksim::testing {

namespace {
// Cells set through the grid as "column,row=text", separated by ';'.
void SetCells(TShownForm& shown, const QString& cells) {
  for (const QString& cell : cells.split(';', Qt::SkipEmptyParts)) {
    const QStringList parts = cell.split('=');
    const QStringList address = parts[0].split(',');
    shown.SetCell(address[0].toInt(), address[1].toInt(), parts.mid(1).join('='));
  }
}
}  // namespace

void TCommandTest::FailingCommandShowsTheStopBox_data() {
  QTest::addColumn<QString>("cells");
  QTest::addColumn<bool>("moveRow3Above1");
  QTest::addColumn<QString>("expected");  // "{1,3}" stands for the cell's default text
  QTest::newRow("integer cell") << "1,1=x" << false << "'x' is not a valid integer value.";
  QTest::newRow("empty cell") << "4,1=" << false << "'' is not a valid integer value.";
  QTest::newRow("moved row read by position")
      << "" << true << "'{1,3}' is not a valid integer value.";
}

void TCommandTest::FailingCommandShowsTheStopBox() {
  QFETCH(QString, cells);
  QFETCH(bool, moveRow3Above1);
  QFETCH(QString, expected);
  TShownForm shown;
  expected.replace("{1,3}", shown.Cell(1, 3));
  SetCells(shown, cells);
  if (moveRow3Above1) shown.Form->StringGrid1()->MoveRow(3, 1);

  TModalCatcher catcher;
  shown.Form->BitBtn2()->click();
  QCOMPARE(catcher.Boxes.size(), std::size_t{1});
  const TSeenBox& box = catcher.Boxes[0];
  QCOMPARE(box.Text, expected);
  QCOMPARE(box.Title, QString("necksim"));
  QCOMPARE(box.Icon, QMessageBox::Critical);
  QCOMPARE(box.Buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
  // What the command drew stays (the picture filled white), the window stays usable.
  QVERIFY(shown.Form->Image1()->PaintedCount() > 0);
  QVERIFY(shown.Form->isVisible());
  QVERIFY(!shown.Form->CommandRunning());
  QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void TCommandTest::FocusStartsOnCloseAndFollowsTheControlOrder() {
  TShownForm shown;
  TForm1& form = *shown.Form;
  form.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&form));
  QCOMPARE(QApplication::focusWidget(), form.BitBtn1());
  const std::vector<QWidget*> order{form.StringGrid1(), form.BitBtn2(), form.BitBtn3(),
                                    form.ModeItem(0),   form.BitBtn4(), form.BitBtn1()};
  for (QWidget* expected : order) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->objectName(), expected->objectName());
    QCOMPARE(QApplication::focusWidget(), expected);
  }
  for (int number = 1; number <= 4; ++number) {
    QCOMPARE(form.Chart(number)->focusPolicy(), Qt::NoFocus);
    QCOMPARE(form.Chart(number)->PlotWidget()->focusPolicy(), Qt::NoFocus);
  }
  QVERIFY(form.BitBtn4()->isDefault());
}

void TCommandTest::EnterPressesTheFocusedButtonOrElseExecute() {
  TShownForm shown;
  TForm1& form = *shown.Form;
  form.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&form));
  TModalCatcher catcher;  // Execute over empty stores fails; its box is answered
  struct TRow {
    QWidget* Focus;
    TCommand Expected;
  };
  const TRow rows[] = {{form.BitBtn2(), TCommand::Heterogeneity},
                       {form.BitBtn3(), TCommand::Curve},
                       {form.ModeItem(1), TCommand::Execute},
                       {form.StringGrid1(), TCommand::Execute}};
  for (const TRow& row : rows) {
    const std::size_t before = shown.Program->Presses.size();
    row.Focus->setFocus();
    QTest::keyClick(row.Focus, Qt::Key_Return);
    QCOMPARE(shown.Program->Presses.size(), before + 1);
    QCOMPARE(shown.Program->Presses.back().Command, row.Expected);
  }
}

void TCommandTest::AltCClosesTheWindow() {
  TShownForm shown;
  shown.Form->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(shown.Form.get()));
  QVERIFY(shown.Form->isVisible());
  QTest::keyClick(shown.Form.get(), Qt::Key_C, Qt::AltModifier);
  QTRY_VERIFY(!shown.Form->isVisible());  // an access key animates the click first
}

void TCommandTest::ModeSelectorSetsTheMode() {
  TShownForm shown;
  QCOMPARE(shown.Program->Mode, TMode::None);
  for (int index : {1, 2, 0}) {
    QTest::mouseClick(shown.Form->ModeItem(index), Qt::LeftButton);
    QCOMPARE(static_cast<int>(shown.Program->Mode), index);
    for (int other = 0; other < 3; ++other)
      QCOMPARE(shown.Form->ModeItem(other)->isChecked(), other == index);
  }
}

void TCommandTest::EscStopsARunningCommandAndNothingElseGetsThrough() {
  TShownForm shown;
  TForm1& form = *shown.Form;
  // A run that would last over a million cycles.
  SetCells(shown, "3,7=100000000;1,7=100;2,7=1e9");
  form.BitBtn2()->click();
  form.BitBtn3()->click();
  QCOMPARE(shown.Program->Presses.size(), std::size_t{2});

  // While it runs: a close request, a click on the heterogeneity button, then Esc.
  bool busyCursor = false;
  QTimer::singleShot(50, &form, [&] {
    busyCursor = QApplication::overrideCursor() != nullptr &&
                 QApplication::overrideCursor()->shape() == Qt::WaitCursor;
    QCoreApplication::postEvent(&form, new QCloseEvent);
    QTest::mouseClick(form.BitBtn2(), Qt::LeftButton);
  });
  QTimer::singleShot(150, &form, [&] {
    QCoreApplication::postEvent(&form,
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
  });
  TModalCatcher catcher;
  form.BitBtn4()->click();

  QCOMPARE(catcher.Boxes.size(), std::size_t{1});
  QCOMPARE(catcher.Boxes[0].Text, QString("Расчёт прерван пользователем."));
  QCOMPARE(catcher.Boxes[0].Icon, QMessageBox::Critical);
  QCOMPARE(shown.Program->Presses.size(), std::size_t{3});
  QVERIFY(busyCursor);
  QCOMPARE(QApplication::overrideCursor(), nullptr);
  QVERIFY(form.isVisible());
  // The run drew until it stopped, and the chart shows it now that the command returned.
  QVERIFY(!shown.Program->Chart3().Series(1).Empty());
  QVERIFY(form.Chart(3)->GraphPointCount(1) > 0);
  // The notice board was repainted during the run: its progress lines are on the canvas.
  QCOMPARE(form.Image2()->PaintedCount(), shown.Program->Image2.Operations().size());
}

void TCommandTest::PressesSyncOnlyTheSeriesTheyChanged() {
  TShownForm shown;
  TForm1& form = *shown.Form;
  std::array<std::uint64_t, 4> before{};
  for (int number = 1; number <= 4; ++number)
    before[number - 1] = form.Chart(number)->RebuildCount();
  form.BitBtn2()->click();  // draws only the specimen picture
  for (int number = 1; number <= 4; ++number)
    QCOMPARE(form.Chart(number)->RebuildCount(), before[number - 1]);
  form.BitBtn3()->click();  // empties and fills Chart1 series 0 to 4
  QCOMPARE(form.Chart(1)->RebuildCount(), before[0] + 5);
  for (int number = 2; number <= 4; ++number)
    QCOMPARE(form.Chart(number)->RebuildCount(), before[number - 1]);
  for (int series = 0; series < 5; ++series) QVERIFY(form.Chart(1)->GraphPointCount(series) > 0);
}

}  // namespace necksim::testing
