// SPDX-License-Identifier: GPL-3.0-or-later
#include "BoardGridTest.h"

#include <QApplication>
#include <QHelpEvent>
#include <QMenu>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <array>
#include <fstream>
#include <memory>

#include "AppTestSupport.h"
#include "app/BoardGrid.h"
#include "app/BoardModel.h"
#include "app/GlyphButton.h"
#include "app/PictureView.h"
#include "display/Texts.h"
#include "io/StateWriter.h"

namespace necksim::testing {

namespace {
// Checks the parameter grid through a real window: most tests build a TShownForm, act on the grid
// with mouse, keyboard or direct calls, then compare the program's board with what the grid shows.
// Board positions are given as column, row, while model indexes take row, column, so the order
// swaps at each crossing. Mouse and help events go to the grid's viewport, whose coordinates
// CellCentre returns. Where a menu or message box would block, a timer or TModalCatcher is set up
// before the event that opens it.
QPoint CellCentre(const TBoardGrid* grid, int column, int row) {
  return grid->visualRect(grid->Model()->index(row, column)).center();
}
}  // namespace

// Compares the window's board with a second program that has no window and is filled by calling
// FormActivate directly.
void TBoardGridTest::FirstActivationFillsTheBoardOnce() {
  TShownForm shown;
  TProgram reference;
  // Set before FormActivate fills the reference board, so both boards work with the same separator
  // when their texts are compared.
  reference.Board.SetDecimalSeparator(shown.Program->Board.DecimalSeparator());
  FormActivate(reference);
  for (int row = 0; row < 12; ++row)
    for (int column = 0; column < 5; ++column)
      QCOMPARE(shown.Cell(column, row), QString::fromStdString(reference.Board.Cell(column, row)));
  QCOMPARE(shown.Cell(0, 0), QString("Назв\\вел-на\\ед.измер."));

  const auto& notices = shown.Program->Image2.Operations();
  QCOMPARE(notices.size(), std::size_t{1});
  QCOMPARE(notices[0].Text, std::string(Texts::NoticeBoardTitle));
  QCOMPARE(QPoint(notices[0].X, notices[0].Y), QPoint(20, 0));
  QCOMPARE(shown.Form->Image2()->PaintedCount(), std::size_t{1});
  QCOMPARE(shown.Form->Image2()->Canvas().pixelColor(150, 200), QColor(Qt::white));
  QVERIFY(shown.Form->Image1()->Canvas().isNull());  // empty until the first heterogeneity press

  // A later activation overwrites nothing.
  shown.SetCell(1, 1, "7");
  // A hand-made activation event stands in for the user returning to the window. Were the board
  // filled again, the 7 typed into (1, 1) would be lost and a second notice drawn.
  QEvent activate(QEvent::WindowActivate);
  QApplication::sendEvent(shown.Form.get(), &activate);
  QCoreApplication::processEvents();
  QCOMPARE(shown.Cell(1, 1), QString("7"));
  QCOMPARE(shown.Program->Image2.Operations().size(), std::size_t{1});
}

void TBoardGridTest::LoadsRunFilesAndStatesAndRefusesBadOnes() {
  TShownForm shown;
  QTemporaryDir dir;
  const QString run = dir.filePath(QStringLiteral("run.json"));
  QVERIFY(std::ofstream(run.toStdString()) << R"({"format": "necksim-run/1", "mode": "temperature",
                 "parameters": {"LoadingRate": "2.5", "Shift": " typed "}})");
  // The run file does not mention this cell. A load that only wrote the parameters it names would
  // leave the 7 here; the check below expects the default 5.
  shown.SetCell(1, 1, QStringLiteral("7"));
  QCOMPARE(shown.Form->LoadParametersFrom(run), QString());
  QCOMPARE(shown.Cell(1, 3), QStringLiteral("2.5"));
  // The blanks around the text must survive the load, so nothing may trim it.
  QCOMPARE(shown.Cell(4, 11), QStringLiteral(" typed "));
  QCOMPARE(shown.Cell(1, 1), QStringLiteral("5"));  // back to its default
  QCOMPARE(shown.Program->Mode, TMode::TemperatureSeries);
  QVERIFY(shown.Form->ModeItem(1)->isChecked());
  QVERIFY(shown.Program->Presses.empty());

  // A saved state's board comes back byte for byte; its mode "none" leaves no item selected.
  const QString saved = dir.filePath(QStringLiteral("state.json"));
  shown.SetCell(2, 0, QStringLiteral("Заголовок"));
  // Written straight to the program, not chosen through the window's mode items.
  shown.Program->Mode = TMode::None;
  {
    // The inner block closes the stream, so the whole state is in the file before it is loaded.
    std::ofstream out(saved.toStdString(), std::ios::binary);
    WriteStateJson(*shown.Program, out);
  }
  // Indexed [row][column], the reverse of Board.Cell(column, row). The bytes are kept as
  // std::string, so the comparison does not pass through QString.
  std::array<std::array<std::string, BoardColumns>, BoardRows> before;
  for (int row = 0; row < BoardRows; ++row)
    for (int column = 0; column < BoardColumns; ++column)
      before[row][column] = shown.Program->Board.Cell(column, row);
  // Changes the board after the snapshot; without this the comparison below would hold even if the
  // load did nothing.
  shown.SetCell(3, 5, QStringLiteral("1"));
  QCOMPARE(shown.Form->LoadParametersFrom(saved), QString());
  for (int row = 0; row < BoardRows; ++row)
    for (int column = 0; column < BoardColumns; ++column)
      QCOMPARE(shown.Program->Board.Cell(column, row), before[row][column]);
  QCOMPARE(shown.Program->Mode, TMode::None);
  for (int index = 0; index < 3; ++index) QVERIFY(!shown.Form->ModeItem(index)->isChecked());

  // A bad file: one line naming it, the board and the mode unchanged.
  const QString bad = dir.filePath(QStringLiteral("bad.json"));
  // Here the value 1.1 is a JSON number, not a quoted text, which is what makes the file
  // unacceptable.
  QVERIFY(std::ofstream(bad.toStdString())
          << R"({"format": "necksim-run/1", "parameters": {"LoadingRate": 1.1}})");
  // A marker value: if the refused load had touched the board or reset it to defaults first, 123
  // would be gone.
  shown.SetCell(3, 5, QStringLiteral("123"));
  const QString problem = shown.Form->LoadParametersFrom(bad);
  QVERIFY(problem.contains(QStringLiteral("bad.json")));
  QVERIFY(problem.contains(QStringLiteral("must be a text")));
  QVERIFY(!problem.contains(QLatin1Char('\n')));
  QCOMPARE(shown.Cell(3, 5), QStringLiteral("123"));
  QCOMPARE(shown.Program->Mode, TMode::None);

  // Saving writes the board as a run file that loads back.
  const QString saveRun = dir.filePath(QStringLiteral("saved-run.json"));
  QVERIFY(shown.Form->SaveParametersTo(saveRun));
  // Overwrites the saved 123, so that finding it again proves it came from the file.
  shown.SetCell(3, 5, QStringLiteral("5"));
  QCOMPARE(shown.Form->LoadParametersFrom(saveRun), QString());
  QCOMPARE(shown.Cell(3, 5), QStringLiteral("123"));
  // A save that fails says why, as the window's other saves do.
  QString reason;
  // On Linux /dev/full can be opened but each write to it fails for lack of space, so the error
  // shows up only while writing. The reason expected is the system's own English text.
  QVERIFY(!shown.Form->SaveParametersTo(QStringLiteral("/dev/full"), &reason));
  QCOMPARE(reason, QStringLiteral("No space left on device"));
}

void TBoardGridTest::GridFitsWithoutScrollBars() {
  TShownForm shown;
  const TBoardGrid* grid = shown.Form->StringGrid1();
  QCOMPARE(grid->ColumnWidth(0), 125);
  for (int column = 1; column < 5; ++column) QCOMPARE(grid->ColumnWidth(column), 70);
  // Row 5 is one pixel lower than the others, so the heights add up to 11 * 16 + 15 = 191 before
  // grid lines.
  for (int row = 0; row < 12; ++row) QCOMPARE(grid->RowHeight(row), row == 5 ? 15 : 16);
  QVERIFY(!grid->verticalScrollBar()->isVisible());
  QVERIFY(!grid->horizontalScrollBar()->isVisible());
  // Twelve rows and their grid lines fill the inner height exactly.
  QCOMPARE(grid->rowViewportPosition(11) + grid->rowHeight(11), grid->viewport()->height());
}

void TBoardGridTest::EditsGoIntoTheBoard() {
  TShownForm shown;
  TBoardGrid* grid = shown.Form->StringGrid1();
  shown.Form->activateWindow();
  // Key events and focusWidget depend on the window being active, which the window system may
  // grant with a delay.
  QVERIFY(QTest::qWaitForWindowActive(shown.Form.get()));
  grid->setFocus();
  // Row 3, column 2 in the model's order, which is Board.Cell(2, 3) below.
  grid->setCurrentIndex(grid->Model()->index(3, 2));
  // Typing opens the in-place editor with the first character; Enter ends the edit.
  QTest::keyClick(grid, Qt::Key_4);
  // The editor has taken the focus from the grid, so the remaining keys must be sent to it: "4"
  // followed by ",5" gives "4,5".
  QWidget* editor = QApplication::focusWidget();
  QVERIFY(editor != nullptr && editor != grid);
  QTest::keyClicks(editor, ",5");
  QTest::keyClick(editor, Qt::Key_Return);
  // The delegate commits Enter through a queued call.
  QTRY_COMPARE(QString::fromStdString(shown.Program->Board.Cell(2, 3)), QString("4,5"));
  // Tab ends an edit too, and leaves the board for the next control.
  QTest::keyClick(grid, Qt::Key_8);
  // The focus widget is looked up afresh, because the 8 has opened a new editor. Typing replaces
  // the old text, so "4,5" becomes "8" and not "4,58".
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QTRY_COMPARE(QString::fromStdString(shown.Program->Board.Cell(2, 3)), QString("8"));
  QCOMPARE(QApplication::focusWidget(), shown.Form->BitBtn2());
  // Caption rows are edited in place as well.
  shown.SetCell(3, 6, "cycles");
  QCOMPARE(shown.Program->Board.Cell(3, 6), std::string("cycles"));
}

void TBoardGridTest::FixedColumnIsNeitherSelectableNorEditable() {
  TShownForm shown;
  TBoardModel* model = shown.Form->StringGrid1()->Model();
  for (int row = 0; row < 12; ++row) {
    // Empty flags mean not even enabled, so the title cell can be neither selected nor edited,
    // while its neighbour in column 1 stays editable.
    QCOMPARE(model->flags(model->index(row, 0)), Qt::ItemFlags());
    QVERIFY(model->flags(model->index(row, 1)).testFlag(Qt::ItemIsEditable));
  }
  // The refusal is checked on the program's board too: setData must return false and also leave
  // the text as it was.
  const std::string before = shown.Program->Board.Cell(0, 1);
  QVERIFY(!model->setData(model->index(1, 0), "x", Qt::EditRole));
  QCOMPARE(shown.Program->Board.Cell(0, 1), before);
}

// Dragging row 3 to row 1 is an insertion, not a swap: old row 3 lands in 1, old row 1 in 2.
void TBoardGridTest::DraggingTheFixedCellMovesTheRow() {
  TShownForm shown;
  TBoardGrid* grid = shown.Form->StringGrid1();
  std::array<std::string, 5> row3;
  for (int column = 0; column < 5; ++column) row3[column] = shown.Program->Board.Cell(column, 3);
  const std::string row1Title = shown.Program->Board.Cell(0, 1);
  // Row 5 is the one whose height differs from the rest, so a height shifted along with the moved
  // rows would be noticed here.
  const int row5Height = grid->RowHeight(5);

  QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, CellCentre(grid, 0, 3));
  // The drag passes through row 2 on its way, as a hand would move it, and is released over the
  // target row.
  QTest::mouseMove(grid->viewport(), CellCentre(grid, 0, 2));
  QTest::mouseMove(grid->viewport(), CellCentre(grid, 0, 1));
  QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, CellCentre(grid, 0, 1));

  for (int column = 0; column < 5; ++column)
    QCOMPARE(shown.Program->Board.Cell(column, 1), row3[column]);
  QCOMPARE(shown.Program->Board.Cell(0, 2), row1Title);
  QCOMPARE(shown.Cell(1, 1), QString::fromStdString(row3[1]));  // the view shows the move
  QCOMPARE(grid->RowHeight(5), row5Height);                     // rows 4 and up did not move
}

void TBoardGridTest::DraggingTheLowerBorderResizesTheRow() {
  TShownForm shown;
  TBoardGrid* grid = shown.Form->StringGrid1();
  const std::string title = shown.Program->Board.Cell(0, 2);
  // The last pixel line belonging to row 2, where a press grabs the border instead of the row. The
  // x of 40 lies within the 125 pixels of column 0.
  const int border = grid->rowViewportPosition(2) + grid->rowHeight(2) - 1;
  const QPoint start(40, border);
  QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, start);
  QTest::mouseMove(grid->viewport(), start + QPoint(0, 10));
  QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, start + QPoint(0, 10));
  // 16 pixels plus the 10 dragged.
  QCOMPARE(grid->RowHeight(2), 26);
  QCOMPARE(shown.Program->Board.Cell(0, 2), title);  // resizing moves nothing
  // A border in a value column does nothing.
  const QPoint value(CellCentre(grid, 2, 4).x(), grid->rowViewportPosition(4) + 15);
  QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, value);
  QTest::mouseMove(grid->viewport(), value + QPoint(0, 10));
  QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, value + QPoint(0, 10));
  QCOMPARE(grid->RowHeight(4), 16);
}

void TBoardGridTest::TipsNameTheParameterAtThePosition() {
  TShownForm shown;
  TBoardGrid* grid = shown.Form->StringGrid1();
  // Takes column, row like the board and swaps them for the model. It asks the model directly, so
  // no tip window is needed.
  const auto tip = [&](int column, int row) {
    return grid->Model()->data(grid->Model()->index(row, column), Qt::ToolTipRole).toString();
  };
  struct TRow {
    int Column, Row;
    const char* Contains;  // empty: no tip
  };
  const TRow rows[] = {
      {1, 1, "Dmin"},    {1, 1, "мм"},     {4, 1, "от 2 до 200"},
      {1, 3, "Vo"},      {1, 5, "1 до 6"}, {3, 7, "цикл"},
      {4, 7, "Ткривой"}, {3, 9, "2000"},   {4, 11, "Смещение"},
      {1, 0, ""},        {0, 1, ""},       {2, 10, ""},
  };
  for (const TRow& row : rows) {
    // Positions without a tip need their own check, because contains("") is true for any text and
    // would let an unwanted tip pass.
    if (*row.Contains == '\0')
      QVERIFY(tip(row.Column, row.Row).isEmpty());
    else
      QVERIFY2(tip(row.Column, row.Row).contains(QString::fromUtf8(row.Contains)),
               qPrintable(tip(row.Column, row.Row)));
  }
  // The tip follows the position: after moving the loading-rate row up, (1, 1) is still Dmin.
  grid->MoveRow(3, 1);
  QVERIFY(tip(1, 1).contains("Dmin"));

  // And the grid shows it when asked.
  const QPoint at = CellCentre(grid, 1, 1);
  // The event carries the point twice: relative to the viewport, to find the cell, and on the
  // screen, to place the tip.
  QHelpEvent help(QEvent::ToolTip, at, grid->viewport()->mapToGlobal(at));
  QApplication::sendEvent(grid->viewport(), &help);
  QTRY_COMPARE(QToolTip::text(), tip(1, 1));
  // The tip text is global to the application, so it is cleared before another test looks at it.
  QToolTip::hideText();
}

void TBoardGridTest::RestoreDefaultsAsksAndRewritesTheBoard() {
  TShownForm shown;
  shown.SetCell(2, 3, "9");
  {
    // Each catcher lives in its own block, so its timer is gone before the next one starts with a
    // different answer.
    TModalCatcher declines(QMessageBox::No);
    // Emits the grid's signal by name. The connected question runs inside this call, so the
    // catcher's record can be read as soon as it returns.
    QMetaObject::invokeMethod(shown.Form->StringGrid1(), "RestoreDefaultsRequested");
    QCOMPARE(declines.Boxes.size(), std::size_t{1});
    QCOMPARE(declines.Boxes[0].Icon, QMessageBox::Question);
  }
  QCOMPARE(shown.Cell(2, 3), QString("9"));
  {
    TModalCatcher accepts(QMessageBox::Yes);
    QMetaObject::invokeMethod(shown.Form->StringGrid1(), "RestoreDefaultsRequested");
    QCOMPARE(accepts.Boxes.size(), std::size_t{1});
  }
  // The window must show what the board holds, and the 9 must be gone; the default itself is not
  // spelled out here.
  QCOMPARE(shown.Cell(2, 3), QString::fromStdString(shown.Program->Board.Cell(2, 3)));
  QVERIFY(shown.Cell(2, 3) != QString("9"));

  // The grid's context menu offers it.
  TModalCatcher menus;
  TBoardGrid* grid = shown.Form->StringGrid1();
  QContextMenuEvent menu(QContextMenuEvent::Mouse, CellCentre(grid, 1, 1),
                         grid->viewport()->mapToGlobal(CellCentre(grid, 1, 1)));
  // Does not return while the menu is open; the catcher above dismisses it. The empty string in
  // the expected list is the separator.
  QApplication::sendEvent(grid->viewport(), &menu);
  QCOMPARE(menus.Menus.size(), std::size_t{1});
  QCOMPARE(menus.Menus[0], (QStringList{"Открыть…", "Сохранить параметры…", "Воспроизвести…", "",
                                        "Восстановить значения по умолчанию"}));
}

void TBoardGridTest::MenuItemsAskForTheirCommands() {
  TShownForm shown;
  TBoardGrid* grid = shown.Form->StringGrid1();
  // Only the requests are checked here: the window's file choosers and questions stay closed.
  QObject::disconnect(grid, nullptr, shown.Form.get(), nullptr);
  // One menu entry: its text finds the action, and the signal pointer serves both to attach a spy
  // and to tell which entry was meant.
  struct TItem {
    const char* Text;
    QKeySequence Shortcut;
    void (TBoardGrid::*Signal)();
  };
  const TItem items[] = {
      {"Открыть…", QKeySequence(QStringLiteral("Ctrl+O")), &TBoardGrid::OpenRequested},
      {"Сохранить параметры…", QKeySequence(QStringLiteral("Ctrl+Shift+S")),
       &TBoardGrid::SaveParametersRequested},
      {"Воспроизвести…", QKeySequence(QStringLiteral("Ctrl+R")), &TBoardGrid::ReplayRequested},
      {"Восстановить значения по умолчанию", QKeySequence(), &TBoardGrid::RestoreDefaultsRequested},
  };
  for (const TItem& item : items) {
    // New spies for each entry start from zero. One watches each signal in the table, so a click
    // that also raised another request is caught. They are held by pointer because a QObject
    // cannot be copied or moved.
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (const TItem& any : items) spies.push_back(std::make_unique<QSignalSpy>(grid, any.Signal));
    QKeySequence shownShortcut;
    // Clicks the item in the menu once it is up.
    QTimer picker;
    // Runs while sendEvent below is still waiting in the menu's event loop; started any later, it
    // could never reach the menu.
    connect(&picker, &QTimer::timeout, &picker, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (menu == nullptr) return;
      // Stopped before the click, so the entry is chosen only once.
      picker.stop();
      for (QAction* action : menu->actions())
        if (action->text() == QString(item.Text)) {
          // Read before the click, which closes the menu.
          shownShortcut = action->shortcut();
          QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier,
                            menu->actionGeometry(action).center());
          return;
        }
      // No entry has this text: closing the menu lets sendEvent return, and the counts below then
      // fail because no signal came.
      menu->close();
    });
    picker.start(20);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, CellCentre(grid, 1, 1),
                           grid->viewport()->mapToGlobal(CellCentre(grid, 1, 1)));
    QApplication::sendEvent(grid->viewport(), &menu);
    QCOMPARE(shownShortcut, item.Shortcut);
    // Spies and items share their order, so index 2 is the replay request in both. Exactly one
    // signal is expected from the chosen entry and none from the others.
    for (std::size_t other = 0; other < spies.size(); ++other)
      QCOMPARE(spies[other]->count(), items[other].Signal == item.Signal ? 1 : 0);
  }
}

}  // namespace necksim::testing
