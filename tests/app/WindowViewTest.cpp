// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowViewTest.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QPainter>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "app/BoardGridView.h"
#include "app/BoardModelView.h"
#include "app/ChartView.h"
#include "app/Form1View.h"
#include "app/GlyphButton.h"
#include "app/Look.h"
#include "app/PictureView.h"
#include "app/TextMeasures.h"
#include "simulation/Commands.h"

namespace necksim::testing {

namespace {
// Every widget of the client area, depth first in creation order, with its class and geometry:
// equal lists mean the same controls, the same stacking and the same places.
QStringList Describe(QWidget* client) {
  QStringList lines;
  // The lambda calls itself, which it could not do through a variable declared auto, so it is held
  // in a std::function and reaches itself through the captured reference.
  const std::function<void(QWidget*, int)> walk = [&](QWidget* widget, int depth) {
    for (QObject* child : widget->children()) {
      auto* control = qobject_cast<QWidget*>(child);
      // children() also returns objects that are no widgets, such as layouts; they have no place
      // on the screen and are passed over.
      if (control == nullptr) continue;
      const QRect box = control->geometry();
      // The grids differ in class only by the editing built on the view.
      QString type = QString::fromLatin1(control->metaObject()->className());
      if (type == QLatin1String("necksim::TBoardGrid")) type = "necksim::TBoardGridView";
      // The leading spaces count the depth and the geometry is relative to the parent, so a
      // control moved to a parent at another depth changes its line even where its numbers stay
      // the same.
      lines << QStringLiteral("%1%2 %3 %4,%5 %6x%7 %8")
                   .arg(QString(depth, ' '), control->objectName(), type)
                   .arg(box.x())
                   .arg(box.y())
                   .arg(box.width())
                   .arg(box.height())
                   .arg(control->focusPolicy());
      walk(control, depth + 1);
    }
  };
  walk(client, 0);
  return lines;
}

// A program after its first activation and a heterogeneity press: every view has something.
std::unique_ptr<TProgram> FilledProgram() {
  auto program = std::make_unique<TProgram>();
  FormActivate(*program);
  // On failure QVERIFY leaves the enclosing function with a plain return, which a function
  // returning a value cannot have; the lambda gives it a void one. A failed press is therefore
  // recorded, but the program is still returned.
  [&] { QVERIFY(!Press(*program, TCommand::Heterogeneity).has_value()); }();
  return program;
}

// Shows the view of a program at the size of its client area and returns from the constructor only
// after waiting for the window to be exposed, so that the mouse and key events of a test meet a
// window laid out on the screen. The form is built on the program passed in, which the tests keep
// alive longer than this object.
struct TShownView {
  explicit TShownView(const TProgram& program) : Form(program) {
    Form.resize(Form.ClientArea()->size());
    Form.show();
    [&] { QVERIFY(QTest::qWaitForWindowExposed(&Form)); }();
  }
  TForm1View Form;
};
}  // namespace

void TWindowViewTest::ViewHasTheInteractiveWindowsControls() {
  TShownForm shown;
  TShownView view(*shown.Program);
  const QStringList interactive = Describe(shown.Form->ClientArea());
  // Two empty lists would compare equal, so the list must first be shown to hold a real window's
  // worth of controls.
  QVERIFY(interactive.size() > 20);
  QCOMPARE(Describe(view.Form.ClientArea()), interactive);
  QCOMPARE(view.Form.windowTitle(), shown.Form->windowTitle());
  // Describe does not record which button is the default one, so this is compared apart.
  QVERIFY(view.Form.BitBtn4()->isDefault());
}

void TWindowViewTest::NothingTheUserDoesChangesTheProgram() {
  const std::unique_ptr<TProgram> program = FilledProgram();
  TShownView view(*program);
  TForm1View& form = view.Form;
  TBoardGridView* grid = form.StringGrid1();
  // The centre of the cell in row 1, column 1, in the viewport's coordinates; the mouse rows below
  // aim at it or at its height.
  const QPoint cell = grid->visualRect(grid->Model()->index(1, 1)).center();
  struct TRow {
    const char* Name;
    std::function<void()> Act;
  };
  // The actions run in this order on one and the same form, so focus and the current cell carry
  // over from one row to the next. They capture the locals by reference, which is sound because
  // the table does not outlive them.
  const TRow rows[] = {
      {"heterogeneity button", [&] { form.BitBtn2()->click(); }},
      {"curve button", [&] { form.BitBtn3()->click(); }},
      {"execute button", [&] { form.BitBtn4()->click(); }},
      {"Enter", [&] { QTest::keyClick(&form, Qt::Key_Return); }},
      {"mode item", [&] { QTest::mouseClick(form.ModeItem(1), Qt::LeftButton); }},
      {"typing into a cell",
       [&] {
         grid->setFocus();
         grid->setCurrentIndex(grid->Model()->index(1, 1));
         QTest::keyClicks(grid, "77");
         // Plain typing and F2 are two separate ways into an item view's editor, so both are tried
         // before Return would commit a value.
         QTest::keyClick(grid, Qt::Key_F2);
         QTest::keyClicks(grid, "5");
         QTest::keyClick(grid, Qt::Key_Return);
       }},
      {"double click on a cell",
       [&] {
         QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell);
         QTest::keyClicks(grid, "3");
         QTest::keyClick(grid, Qt::Key_Return);
       }},
      {"dragging a row",
       [&] {
         // The press lands 20 pixels from the left edge at the height of row 1, and the drag ends
         // 60 pixels lower.
         const QPoint fixed(20, cell.y());
         QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, fixed);
         QTest::mouseMove(grid->viewport(), fixed + QPoint(0, 60));
         QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, fixed + QPoint(0, 60));
       }},
      {"right click on the board",
       [&] {
         QContextMenuEvent menu(QContextMenuEvent::Mouse, cell,
                                grid->viewport()->mapToGlobal(cell));
         QApplication::sendEvent(grid->viewport(), &menu);
       }},
      {"Ctrl+S", [&] { QTest::keyClick(&form, Qt::Key_S, Qt::ControlModifier); }},
  };
  // The parts of the program that the actions could reach. The cells are kept beside the revision,
  // so a changed text would show even if the revision had stayed the same.
  struct TSnapshot {
    std::uint64_t BoardRevision;
    std::vector<std::string> Cells;
    std::size_t Presses;
    TMode Mode;
    std::size_t Notices;
  };
  const auto snapshot = [&] {
    // The empty braces stand for Cells, which the loop below fills column by column; the values
    // must follow the order of the members.
    TSnapshot now{program->Board.Revision(),
                  {},
                  program->Presses.size(),
                  program->Mode,
                  program->Image2.Operations().size()};
    for (int column = 0; column < BoardColumns; ++column)
      for (int r = 0; r < BoardRows; ++r) now.Cells.push_back(program->Board.Cell(column, r));
    return now;
  };
  for (const TRow& row : rows) {
    // Taken anew for each row, so a failure is put down to the action that caused it and not to an
    // earlier one.
    const TSnapshot before = snapshot();
    // Made before the action, since a box run with exec() would not return to the test until it
    // was closed.
    TModalCatcher catcher;
    row.Act();
    QTest::qWait(50);  // long enough for the catcher to see a box or a menu
    QVERIFY2(catcher.Boxes.empty() && catcher.Menus.empty(), row.Name);
    QVERIFY2(QApplication::activeModalWidget() == nullptr, row.Name);
    const TSnapshot after = snapshot();
    QVERIFY2(after.BoardRevision == before.BoardRevision, row.Name);
    QVERIFY2(after.Cells == before.Cells, row.Name);
    QVERIFY2(after.Presses == before.Presses, row.Name);
    QVERIFY2(after.Mode == before.Mode, row.Name);
    QVERIFY2(after.Notices == before.Notices, row.Name);
  }
  // The actions above went through the widgets; here the model itself is asked, and it must refuse
  // an edit even when called directly.
  QVERIFY(!grid->Model()->flags(grid->Model()->index(1, 1)).testFlag(Qt::ItemIsEditable));
  QVERIFY(!grid->Model()->setData(grid->Model()->index(1, 1), "1", Qt::EditRole));
  // Enter, the buttons and the shortcut must not have closed the window either.
  QVERIFY(form.isVisible());
}

void TWindowViewTest::SyncShowsWhatChangedInTheProgram() {
  TProgram program;
  TShownView view(program);
  QCOMPARE(view.Form.Image1()->PaintedCount(), std::size_t{0});
  FormActivate(program);
  QVERIFY(!Press(program, TCommand::Heterogeneity).has_value());
  QVERIFY(!Press(program, TCommand::Curve).has_value());  // draws the curve into Chart1
  // The model reads the board itself; Sync tells the grid once that the board moved.
  QSignalSpy changes(view.Form.StringGrid1()->Model(), &QAbstractItemModel::dataChanged);
  // The program has drawn by now, but the view has not followed: only Sync brings it up to date.
  QCOMPARE(view.Form.Image1()->PaintedCount(), std::size_t{0});
  // Sums over the four or however many charts there are, numbered from 1, so a rebuild of one of
  // them is enough to raise the total.
  const auto rebuilds = [&] {
    std::uint64_t total = 0;
    for (int number = 1; number <= static_cast<int>(ChartCount); ++number)
      total += view.Form.Chart(number)->RebuildCount();
    return total;
  };
  const std::uint64_t before = rebuilds();
  view.Form.Sync();
  QVERIFY(rebuilds() > before);
  QCOMPARE(changes.size(), 1);
  view.Form.Sync();
  // Nothing changed between the two syncs, so the second must not announce the board again and the
  // count stays at 1.
  QCOMPARE(changes.size(), 1);
  QCOMPARE(view.Form.Image1()->PaintedCount(), program.Image1.Operations().size());
  QCOMPARE(view.Form.Image2()->PaintedCount(), program.Image2.Operations().size());
}

// A sync that meets many operations leaves out the texts a later one paints over; the canvas is
// the one that syncing after every operation paints (where nothing can be left out).
void TWindowViewTest::SyncLeavesOutOnlyTextsPaintedOver() {
  // RectangleBefore has a default, so most cases give four values and only the one with the
  // rectangle names the fifth.
  struct TText {
    int X, Y;
    TColor Brush;
    std::string Text;
    bool RectangleBefore = false;  // a rectangle across the text's place, drawn before it
  };
  const std::string progress = "исполнено 1200 циклов";
  struct TCase {
    const char* Name;
    std::vector<TText> Texts;
    int LeftOut;  // -1: as the font's metrics decide
  };
  // A text may be left out only if a later one covers its whole place. Of four progress texts that
  // never get narrower, the first three go and the last stays: 3. With 100000 followed by 1, the
  // end of the longer text sticks out, so 0 go. A shift by one pixel leaves a strip of the first
  // text uncovered, so again 0. A red text under a white one goes in spite of the rectangle
  // between them: 1.
  const std::vector<TCase> cases{
      {"the same text at the same place",
       {{0, 15, clWhite, progress}, {0, 15, clWhite, progress}, {0, 15, clWhite, progress}},
       2},
      {"progress texts",
       {{0, 15, clWhite, "исполнено 100 циклов"},
        {0, 15, clWhite, "исполнено 200 циклов"},
        {0, 15, clWhite, "исполнено 9900 циклов"},
        {0, 15, clWhite, "исполнено 10000 циклов"}},
       3},
      {"a shorter text after a longer one",
       {{0, 15, clWhite, "исполнено 100000 циклов"}, {0, 15, clWhite, "исполнено 1 циклов"}},
       0},
      {"the same text one pixel aside",
       {{0, 15, clWhite, progress}, {1, 15, clWhite, progress}},
       0},
      {"the same text one pixel lower",
       {{0, 15, clWhite, progress}, {0, 16, clWhite, progress}},
       0},
      {"another brush, a rectangle between",
       {{0, 15, clRed, progress}, {0, 15, clWhite, progress, true}},
       1},
      {"an empty text and spaces",
       {{0, 15, clRed, ""}, {0, 15, clRed, "   "}, {0, 15, clWhite, progress}},
       -1},
  };
  for (const TCase& test : cases) {
    TPicture picture(154, 205);
    // Each sync of this view meets at most one new text, so no later text is known that could
    // cover it. Its canvas is the reference for the view synced once.
    TPictureView stepwise(picture, nullptr);  // synced after every operation
    for (const TText& text : test.Texts) {
      if (text.RectangleBefore) {
        picture.SetBrush(clYellow);
        // For a text at 0,15 the rectangle has the corners 5,12 and 40,45: it crosses the text's
        // place but does not fill it.
        picture.Rectangle(text.X + 5, text.Y - 3, text.X + 40, text.Y + 30);
        stepwise.Sync();
      }
      picture.SetBrush(text.Brush);
      picture.TextOut(text.X, text.Y, text.Text);
      stepwise.Sync();
    }
    TPictureView once(picture, nullptr);
    QVERIFY2(once.Sync(), test.Name);
    QCOMPARE(stepwise.LeftOutCount(), std::size_t{0});
    QVERIFY2(once.Canvas() == stepwise.Canvas(), test.Name);
    // Texts left out still count as painted, so the count always reaches the end of the picture's
    // operations.
    QCOMPARE(once.PaintedCount(), picture.Operations().size());
    if (test.LeftOut >= 0)
      QVERIFY2(once.LeftOutCount() == static_cast<std::size_t>(test.LeftOut), test.Name);
  }
}

void TWindowViewTest::TextsAreMeasuredOnceForTheProgram() {
  // The measures are the font's own, for each font apart; a text met again is looked up.
  QImage surface(10, 10, QImage::Format_RGB32);
  QPainter painter(&surface);
  QFont bold = WindowFont();
  bold.setBold(true);
  const QStringList texts{"исполнено 100 циклов", "исполнено 10000 циклов", "   ", "", "W"};
  for (const QFont& font : {WindowFont(), bold}) {
    painter.setFont(font);
    const QFontMetrics metrics(painter.font());
    TTextMeasures& measures = TTextMeasures::Of(painter.font(), surface);
    for (const QString& text : texts) {
      // The measures are shared by the whole program, so an earlier test may have met the text
      // already; only the second pass is sure to be a reuse. Advance and Ink together raise the
      // counter by one, not two.
      for (int pass = 0; pass < 2; ++pass) {
        const std::uint64_t reuses = TTextMeasures::Reuses();
        QCOMPARE(measures.Advance(text), metrics.horizontalAdvance(text));
        QCOMPARE(measures.Ink(text), metrics.boundingRect(text));
        if (pass == 1) QCOMPARE(TTextMeasures::Reuses(), reuses + 1);
      }
    }
  }
  // The loop ended with the bold font, which the painter still holds, so this compares bold with
  // regular: a store not kept apart by font would give equal widths.
  QVERIFY(TTextMeasures::Of(painter.font(), surface).Advance("исполнено 100 циклов") !=
          TTextMeasures::Of(WindowFont(), surface).Advance("исполнено 100 циклов"));

  // A second run's progress texts on a view of its own: every one looked up, the same canvas.
  const auto run = [] {
    auto picture = std::make_unique<TPicture>(154, 205);
    // Thirty texts, from 700 to 21000 cycles, all at the same place.
    for (int cycle = 100; cycle <= 3000; cycle += 100)
      picture->TextOut(0, 15, "исполнено " + std::to_string(cycle * 7) + " циклов");
    return picture;
  };
  const auto first = run(), second = run();
  TPictureView firstView(*first, nullptr), secondView(*second, nullptr);
  firstView.Sync();
  // Read after the first view's sync, so the 30 reuses expected below belong to the second view
  // alone, one for each text.
  const std::uint64_t reuses = TTextMeasures::Reuses();
  secondView.Sync();
  QCOMPARE(TTextMeasures::Reuses(), reuses + 30);
  QVERIFY(secondView.Canvas() == firstView.Canvas());
  QVERIFY(secondView.LeftOutCount() > 0);
}

}  // namespace necksim::testing
