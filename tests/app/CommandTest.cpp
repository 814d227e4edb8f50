// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandTest.h"

#include <QApplication>
#include <QKeyEvent>
#include <QRadioButton>
#include <QTest>
#include <QToolTip>
#include <cfenv>
#include <sstream>

#include "AppTestSupport.h"
#include "app/BoardGrid.h"
#include "app/ChartView.h"
#include "app/GlyphButton.h"
#include "app/PictureView.h"
#include "io/StateWriter.h"
#include "simulation/Commands.h"

namespace necksim::testing {

void TCommandTest::FailingCommandShowsTheStopBox_data() {
  QTest::addColumn<QString>("cells");
  QTest::addColumn<bool>("moveRow3Above1");
  QTest::addColumn<int>("button");        // 2, 3 or 4; 4 after 2 and 3 have succeeded
  QTest::addColumn<QString>("expected");  // "{1,3}" stands for the cell's default text
  QTest::addColumn<QPoint>("cell");       // the cell selected after the box: column, row
  QTest::newRow("integer cell") << "1,1=x" << false << 2 << "'x' is not a valid integer value."
                                << QPoint(1, 1);
  QTest::newRow("empty cell") << "4,1=" << false << 2 << "'' is not a valid integer value."
                              << QPoint(4, 1);
  QTest::newRow("moved row read by position")
      << "" << true << 2 << "'{1,3}' is not a valid integer value." << QPoint(1, 1);
  QTest::newRow("real cell of the curve")
      << "2,9=0,3" << false << 3 << "'0,3' is not a valid floating point value." << QPoint(2, 9);
  QTest::newRow("loading rate") << "1,3=x" << false << 4
                                << "'x' is not a valid floating point value." << QPoint(1, 3);
  QTest::newRow("stop test's cell")
      << "3,7=1.5" << false << 4 << "'1.5' is not a valid integer value." << QPoint(3, 7);
}

void TCommandTest::FailingCommandShowsTheStopBox() {
  QFETCH(QString, cells);
  QFETCH(bool, moveRow3Above1);
  QFETCH(int, button);
  QFETCH(QString, expected);
  QFETCH(QPoint, cell);
  TShownForm shown;
  expected.replace("{1,3}", shown.Cell(1, 3));
  if (button == 4) {
    shown.Form->BitBtn2()->click();
    shown.Form->BitBtn3()->click();
    QCOMPARE(shown.Program->Presses.back().Error, std::nullopt);
  }
  shown.SetCells(cells);
  if (moveRow3Above1) shown.Form->StringGrid1()->MoveRow(3, 1);
  // Elsewhere at first, so that the selection after the box is the error's.
  shown.Form->StringGrid1()->SelectCell(2, 11);

  TModalCatcher catcher;
  const std::size_t presses = shown.Program->Presses.size();
  QTimer::singleShot(0, shown.Form.get(), [&] {
    // The box is up: the cell is selected only after it.
    QCOMPARE(shown.Form->StringGrid1()->currentIndex().row(), 11);
  });
  (button == 2   ? shown.Form->BitBtn2()
   : button == 3 ? shown.Form->BitBtn3()
                 : shown.Form->BitBtn4())
      ->click();
  QCOMPARE(shown.Program->Presses.size(), presses + 1);
  const QModelIndex current = shown.Form->StringGrid1()->currentIndex();
  QCOMPARE(QPoint(current.column(), current.row()), cell);
  QVERIFY(shown.Form->StringGrid1()->selectionModel()->isSelected(current));
  QCOMPARE(shown.Program->Presses.back().ErrorCell, (TCellAddress{cell.x(), cell.y()}));
  QCOMPARE(catcher.Boxes.size(), std::size_t{1});
  const TSeenBox& box = catcher.Boxes[0];
  QCOMPARE(box.Text, expected);
  QCOMPARE(box.Title, QString("necksim"));
  QCOMPARE(box.Icon, QMessageBox::Critical);
  QCOMPARE(box.Buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
  // What the command drew stays (the picture filled white), the window stays usable.
  if (button != 3) QVERIFY(shown.Form->Image1()->PaintedCount() > 0);
  QVERIFY(shown.Form->isVisible());
  QVERIFY(!shown.Form->CommandRunning());
  QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void TCommandTest::ErrorNoteSaysWhereAndWhy_data() {
  QTest::addColumn<char>("separator");  // the board's
  QTest::addColumn<QString>("cells");
  QTest::addColumn<int>("button");  // 3, or 4 after 2 and 3
  QTest::addColumn<QString>("note");
  QTest::newRow("point typed, board reads commas")
      << ',' << "1,3=1.5" << 4
      << "Ошибка в ячейке «Vo,оед/с» (LoadingRate), столбец 1, строка 3.\n"
         "Дробная часть отделяется запятой: 1,5";
  QTest::newRow("comma typed, board reads points")
      << '.' << "2,9=0,3" << 3
      << "Ошибка в ячейке «Aмин,1/сек» (Amin), столбец 2, строка 9.\n"
         "Дробная часть отделяется точкой: 0.3";
  QTest::newRow("integer cell: a point is no separator there")
      << ',' << "3,7=1.5" << 4
      << "Ошибка в ячейке «№цикла ост.» (CycleLimit), столбец 3, строка 7.";
  QTest::newRow("no number at all")
      << ',' << "1,3=x.5" << 4 << "Ошибка в ячейке «Vo,оед/с» (LoadingRate), столбец 1, строка 3.";
}

// After the error box (which holds the error text only), the failing cell's tool tip says which
// cell it is and, where only the decimal separator was wrong, which one the board reads.
void TCommandTest::ErrorNoteSaysWhereAndWhy() {
  QFETCH(char, separator);
  QFETCH(QString, cells);
  QFETCH(int, button);
  QFETCH(QString, note);
  TShownForm shown;
  TForm1& form = *shown.Form;
  QVERIFY(form.ReplayActions({}, separator));  // started afresh with that separator
  if (button == 4) {
    form.BitBtn2()->click();
    form.BitBtn3()->click();
    QCOMPARE(shown.Program->Presses.back().Error, std::nullopt);
  }
  shown.SetCells(cells);
  TModalCatcher catcher;
  (button == 3 ? form.BitBtn3() : form.BitBtn4())->click();
  QCOMPARE(catcher.Boxes.size(), std::size_t{1});
  QCOMPARE(catcher.Boxes[0].Text, QString::fromStdString(*shown.Program->Presses.back().Error));
  QCOMPARE(form.StringGrid1()->CellNote(), note);
  QTRY_VERIFY(QToolTip::isVisible());
  QCOMPARE(QToolTip::text(), note);
  // Hovering the cell later shows the note before the cell's own tip.
  QToolTip::hideText();
  const QModelIndex cell = form.StringGrid1()->currentIndex();
  QHelpEvent hover(
      QEvent::ToolTip, form.StringGrid1()->visualRect(cell).center(),
      form.StringGrid1()->viewport()->mapToGlobal(form.StringGrid1()->visualRect(cell).center()));
  QCoreApplication::sendEvent(form.StringGrid1()->viewport(), &hover);
  QTRY_VERIFY(QToolTip::isVisible());
  QVERIFY(QToolTip::text().startsWith(note + "\n\n"));
  QVERIFY(QToolTip::text().endsWith(cell.data(Qt::ToolTipRole).toString()));
  // A new text in the cell ends the note.
  shown.SetCells(cells.section('=', 0, 0) + "=2");
  QCOMPARE(form.StringGrid1()->CellNote(), QString());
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
  for (int number = 1; number <= static_cast<int>(ChartCount); ++number) {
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
  shown.SetCells("3,7=100000000;1,7=100;2,7=1e9");
  form.BitBtn2()->click();
  form.BitBtn3()->click();
  QCOMPARE(shown.Program->Presses.size(), std::size_t{2});

  // While it runs (the events arrive through the repaint host's turns of the event loop): clicks
  // on the heterogeneity and the Close buttons, a close request of another window, then Esc.
  bool busyCursor = false;
  QWidget other;
  other.show();
  QTimer::singleShot(50, &form, [&] {
    busyCursor = QApplication::overrideCursor() != nullptr &&
                 QApplication::overrideCursor()->shape() == Qt::WaitCursor;
    QTest::mouseClick(form.BitBtn2(), Qt::LeftButton);
    QTest::mouseClick(form.BitBtn1(), Qt::LeftButton);
    QCoreApplication::postEvent(&other, new QCloseEvent);
  });
  QTimer::singleShot(150, &form, [&] {
    QCoreApplication::postEvent(&form,
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
  });
  TModalCatcher catcher;
  form.BitBtn4()->click();

  QCOMPARE(catcher.Boxes.size(), std::size_t{1});
  QCOMPARE(catcher.Boxes[0].Text, QString("Расчёт прерван пользователем."));
  QCOMPARE(catcher.Boxes[0].Icon, QMessageBox::Information);
  QCOMPARE(shown.Program->Presses.size(), std::size_t{3});
  QVERIFY(busyCursor);
  QCOMPARE(QApplication::overrideCursor(), nullptr);
  QVERIFY(form.isVisible());
  QVERIFY(other.isVisible());
  // The whole command ended in its first repeat, with the stop message and no error.
  const TPressRecord& press = shown.Program->Presses.back();
  QCOMPARE(press.Error, std::nullopt);
  QCOMPARE(press.Run->Repeats.size(), std::size_t{1});
  QCOMPARE(press.Run->Repeats[0].StopMessage,
           std::optional<std::string>("Расчёт прерван пользователем"));
  QCOMPARE(QString::fromStdString(shown.Program->Image2.Operations().back().Text),
           QString("Расчёт прерван пользователем"));
  // The run drew until it stopped, and the chart shows it now that the command returned.
  QVERIFY(!shown.Program->Chart3().Series(1).Empty());
  QVERIFY(form.Chart(3)->GraphPointCount(1) > 0);
  // The notice board was repainted during the run: its progress lines are on the canvas.
  QCOMPARE(form.Image2()->PaintedCount(), shown.Program->Image2.Operations().size());
}

void TCommandTest::CloseRequestStopsTheRunAndClosesTheWindow() {
  TShownForm shown;
  TForm1& form = *shown.Form;
  shown.Program->Mode = TMode::RateSeries;  // three repeats, of which only the first may run
  shown.SetCells("3,7=100000000;1,7=100;2,7=1e9;1,5=3");
  form.BitBtn2()->click();
  form.BitBtn3()->click();
  bool requestedDuringTheRun = false;
  QTimer::singleShot(100, &form, [&] {
    requestedDuringTheRun = form.CommandRunning();
    QCoreApplication::postEvent(&form, new QCloseEvent);
  });
  TModalCatcher catcher;
  form.BitBtn4()->click();

  QVERIFY(catcher.Boxes.empty());
  QVERIFY(!form.isVisible());
  QVERIFY(requestedDuringTheRun);
  QCOMPARE(QApplication::overrideCursor(), nullptr);
  const TPressRecord& press = shown.Program->Presses.back();
  QCOMPARE(press.Error, std::nullopt);
  QCOMPARE(press.Run->Repeats.size(), std::size_t{1});
  QCOMPARE(press.Run->Repeats[0].StopMessage,
           std::optional<std::string>("Расчёт прерван пользователем"));
  QVERIFY(press.Run->Repeats[0].LastCycle > 0);
}

void TCommandTest::PressesSyncOnlyTheSeriesTheyChanged() {
  TShownForm shown;
  TForm1& form = *shown.Form;
  std::array<std::uint64_t, ChartCount> before{};
  for (int number = 1; number <= static_cast<int>(ChartCount); ++number)
    before[number - 1] = form.Chart(number)->RebuildCount();
  form.BitBtn2()->click();  // draws only the specimen picture
  for (int number = 1; number <= static_cast<int>(ChartCount); ++number)
    QCOMPARE(form.Chart(number)->RebuildCount(), before[number - 1]);
  form.BitBtn3()->click();  // empties and fills Chart1 series 0 to 4
  QCOMPARE(form.Chart(1)->RebuildCount(), before[0] + 5);
  for (int number = 2; number <= static_cast<int>(ChartCount); ++number)
    QCOMPARE(form.Chart(number)->RebuildCount(), before[number - 1]);
  for (int series = 0; series < 5; ++series) QVERIFY(form.Chart(1)->GraphPointCount(series) > 0);
}

// The window's host lets most cycles of a run go as in a batch run (it only counts down to its
// next clock read); the run's results are the batch run's all the same, also when a fault cuts
// it short at any step of a cycle.
void TCommandTest::WindowRunIsTheBatchRun_data() {
  QTest::addColumn<int>("cycle");  // the cycle with the injected fault; -1: none
  QTest::addColumn<int>("step");
  QTest::addColumn<int>("flags");
  QTest::newRow("no fault") << -1 << 0 << 0;
  QTest::newRow("loads, overflow") << 1234 << static_cast<int>(TCycleStep::Loads) << FE_OVERFLOW;
  QTest::newRow("load point, invalid")
      << 1777 << static_cast<int>(TCycleStep::LoadPoint) << FE_INVALID;
  QTest::newRow("strain step, division by zero")
      << 2301 << static_cast<int>(TCycleStep::StrainStep) << FE_DIVBYZERO;
  QTest::newRow("stop tests, overflow")
      << 2999 << static_cast<int>(TCycleStep::StopTests) << FE_OVERFLOW;
}

void TCommandTest::WindowRunIsTheBatchRun() {
  QFETCH(int, cycle);
  QFETCH(int, step);
  QFETCH(int, flags);
  const auto inject = [&](TProgram& program) {
    program.CycleChecks.InjectCycle = cycle;
    program.CycleChecks.InjectStep = static_cast<TCycleStep>(step);
    program.CycleChecks.InjectFlags = flags;
  };
  TShownForm shown;
  TForm1& form = *shown.Form;
  shown.SetCells("3,7=3000;1,7=100;2,7=1e9");
  inject(*shown.Program);
  TModalCatcher catcher;  // the error box of a fault
  for (TCommand command : {TCommand::Heterogeneity, TCommand::Curve, TCommand::Execute})
    form.RunCommand(command);

  TProgram batch;
  batch.Board.SetDecimalSeparator(shown.Program->Board.DecimalSeparator());
  FormActivate(batch);
  for (const auto& [column, row, text] :
       {std::tuple{3, 7, "3000"}, std::tuple{1, 7, "100"}, std::tuple{2, 7, "1e9"}})
    batch.Board.SetCell(column, row, text);
  inject(batch);
  for (TCommand command : {TCommand::Heterogeneity, TCommand::Curve, TCommand::Execute})
    Press(batch, command);

  const TPressRecord& shownPress = shown.Program->Presses.back();
  const TPressRecord& batchPress = batch.Presses.back();
  QCOMPARE(shownPress.Command, TCommand::Execute);
  QCOMPARE(shownPress.Error, batchPress.Error);
  QCOMPARE(shownPress.Error.has_value(), cycle >= 0);
  QCOMPARE(catcher.Boxes.size(), std::size_t{cycle >= 0 ? 1u : 0u});
  QCOMPARE(shownPress.Run->Repeats.size(), batchPress.Run->Repeats.size());
  for (std::size_t k = 0; k < batchPress.Run->Repeats.size(); ++k) {
    QCOMPARE(shownPress.Run->Repeats[k].LastCycle, batchPress.Run->Repeats[k].LastCycle);
    QCOMPARE(shownPress.Run->Repeats[k].StopMessage, batchPress.Run->Repeats[k].StopMessage);
  }
  for (int number = 0; number < static_cast<int>(ChartCount); ++number) {
    std::ostringstream shownCsv, batchCsv;
    WriteChartCsv(shown.Program->Charts[number], shownCsv);
    WriteChartCsv(batch.Charts[number], batchCsv);
    QVERIFY2(shownCsv.str() == batchCsv.str(), qPrintable(QString("Chart%1").arg(number + 1)));
  }
  const auto texts = [](const TPicture& picture) {
    std::vector<std::string> all;
    for (const TDrawOp& op : picture.Operations()) all.push_back(op.Text);
    return all;
  };
  QVERIFY(texts(shown.Program->Image2) == texts(batch.Image2));
  QCOMPARE(form.Image2()->PaintedCount(), shown.Program->Image2.Operations().size());
}

}  // namespace necksim::testing
