// SPDX-License-Identifier: GPL-3.0-or-later
#include "LayoutTest.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>

#include "AppTestSupport.h"
#include "app/ChartView.h"
#include "app/GlyphButton.h"
#include "app/Look.h"
#include "display/ChartTables.h"
#include "display/Texts.h"

namespace necksim::testing {

namespace {
// Passes the size along because a string_view need not end in a zero byte, and decodes UTF-8 so
// that the texts can be compared with what the widgets return.
QString Q(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

// The direct child of the client area that holds `widget`.
QString TopControlName(QWidget* client, QWidget* widget) {
  while (widget != nullptr && widget->parentWidget() != client) widget = widget->parentWidget();
  // A point that hits nothing, or a widget outside the client area, runs the walk to null and
  // gives an empty name, which matches no expected control.
  return widget != nullptr ? widget->objectName() : QString();
}
}  // namespace

void TLayoutTest::ControlsHaveTheirGeometry() {
  TShownForm shown;
  struct TRow {
    const char* Name;
    QRect Geometry;
  };
  // Left, top, width and height within the parent. Chart2 starts outside the client area: its
  // right edge is -32 + 1067 = 1035, the client's width, and its last row is -24 + 153 - 1 = 128.
  // Label1's numbers are relative to Chart3, its parent.
  const TRow rows[] = {
      {"Chart2", {-32, -24, 1067, 153}},  {"StringGrid1", {8, 128, 417, 207}},
      {"Chart4", {582, 128, 428, 281}},   {"Image2", {427, 130, 154, 205}},
      {"BitBtn2", {8, 336, 137, 53}},     {"Chart1", {144, 336, 306, 240}},
      {"Chart3", {450, 380, 570, 321}},   {"BitBtn3", {8, 392, 137, 49}},
      {"RadioGroup1", {8, 446, 137, 78}}, {"BitBtn4", {8, 523, 73, 53}},
      {"BitBtn1", {80, 523, 65, 53}},     {"Image1", {8, 574, 440, 120}},
      {"Label1", {55, 90, 110, 15}},
  };
  for (const TRow& row : rows) {
    const QWidget* control = shown.Form->ClientArea()->findChild<QWidget*>(row.Name);
    // Leaves the test with the missing control's name before the pointer is used.
    QVERIFY2(control != nullptr, row.Name);
    QCOMPARE(control->geometry(), row.Geometry);
  }
  // Label2 .. Label5 sit on Chart3 and take the size of their captions.
  for (int number = 2; number <= 5; ++number) {
    const QLabel* label = shown.Form->Label(number);
    QCOMPARE(label->parentWidget(), shown.Form->Chart(3));
    // Steps of 30 pixels below Label1's top: Label2 is at 90 + 30 = 120, Label5 at 90 + 120 = 210.
    QCOMPARE(label->pos(), QPoint(55, 90 + 30 * (number - 1)));
    QCOMPARE(label->size(), label->sizeHint());
  }
  QCOMPARE(shown.Form->Label(1)->parentWidget(), shown.Form->Chart(3));
  // The layout's extent: Chart2's right edge gives 1035, Chart3's bottom 380 + 321 = 701.
  QCOMPARE(shown.Form->ClientArea()->size(), QSize(1035, 701));
}

// Probes points on both sides of the overlaps' edges, so that a changed creation order or a
// control moved by one pixel gives another name.
void TLayoutTest::LaterControlsLieOnTop() {
  TShownForm shown;
  QWidget* client = shown.Form->ClientArea();
  struct TRow {
    QPoint Point;
    const char* Expected;
  };
  // The points follow from the geometry: Chart4 covers rows 128 to 128 + 281 - 1 = 408, so 409 is
  // the first row that shows Chart3. Chart1 ends at 336 + 240 - 1 = 575, so 576 belongs to Image1.
  const TRow rows[] = {
      {{600, 390}, "Chart4"},       // Chart4 covers the top 29 rows of Chart3
      {{600, 409}, "Chart3"},       //
      {{200, 575}, "Chart1"},       // Chart1 covers the top two rows of Image1
      {{200, 576}, "Image1"},       //
      {{50, 574}, "BitBtn4"},       // the pictures lie beneath every windowed control
      {{144, 340}, "Chart1"},       // over BitBtn2's last column
      {{144, 400}, "BitBtn3"},      // created after Chart1
      {{144, 460}, "RadioGroup1"},  //
      {{80, 530}, "BitBtn4"},       // over BitBtn1's first column
      {{100, 523}, "RadioGroup1"},  // over BitBtn1's first row
      {{100, 530}, "BitBtn1"},      //
      {{200, 128}, "Chart2"},       // over the grid's first row
      {{200, 129}, "StringGrid1"},  //
      {{600, 128}, "Chart4"},       // over Chart2
      {{500, 200}, "Image2"},       //
  };
  for (const TRow& row : rows)
    QCOMPARE(TopControlName(client, client->childAt(row.Point)), QString(row.Expected));
  // Qt keeps sibling widgets in stacking order, the bottom one first, so these two indices put
  // both pictures beneath everything else.
  QCOMPARE(client->children().at(0)->objectName(), QString("Image1"));
  QCOMPARE(client->children().at(1)->objectName(), QString("Image2"));
}

void TLayoutTest::CaptionsAreTheSystemTexts() {
  TShownForm shown;
  TForm1& form = *shown.Form;
  QCOMPARE(form.windowTitle(), Q(Texts::WindowCaption));
  QCOMPARE(form.BitBtn1()->text(), Q(Texts::BitBtn1Caption));
  QCOMPARE(form.BitBtn2()->text(), Q(Texts::BitBtn2Caption));
  QCOMPARE(form.BitBtn3()->text(), Q(Texts::BitBtn3Caption));
  QCOMPARE(form.BitBtn4()->text(), Q(Texts::BitBtn4Caption));
  QCOMPARE(form.RadioGroup1()->title(), Q(Texts::RadioGroupCaption));
  QCOMPARE(form.ModeItem(0)->text(), Q(Texts::Mode0));
  QCOMPARE(form.ModeItem(1)->text(), Q(Texts::Mode1));
  QCOMPARE(form.ModeItem(2)->text(), Q(Texts::Mode2));
  for (int number = 1; number <= 5; ++number)
    QCOMPARE(form.Label(number)->text(), QString("Label%1").arg(number));
  // No mode is chosen at the start, and the program has to agree with the buttons.
  for (int index = 0; index < 3; ++index) QVERIFY(!form.ModeItem(index)->isChecked());
  QCOMPARE(shown.Program->Mode, TMode::None);
}

void TLayoutTest::GlyphsShowUnderEveryStyle() {
  TShownForm shown;
  // The keys depend on the style plugins installed, so the number of rounds differs between
  // machines.
  for (const QString& name : QStyleFactory::keys()) {
    std::unique_ptr<QStyle> style(QStyleFactory::create(name));
    for (TGlyphButton* button : {shown.Form->BitBtn1(), shown.Form->BitBtn2(),
                                 shown.Form->BitBtn3(), shown.Form->BitBtn4()}) {
      // Tells a button that has no icon from a style that does not draw it.
      QVERIFY(!button->icon().isNull());
      // setStyle does not take ownership. The button must be given back its default style before
      // the unique_ptr deletes this one at the end of the round.
      button->setStyle(style.get());
      const QImage face = button->grab().toImage();
      button->setStyle(nullptr);
      // The glyph's colours: the door's brown, the arrows' and the check mark's green.
      int glyphPixels = 0;
      for (int y = 0; y < face.height(); ++y)
        for (int x = 0; x < face.width(); ++x) {
          // A pixel counts when green leads both other channels by more than 40, as in (0, 128,
          // 0), or when it is brownish, as (128, 64, 0). Greys, black and white have equal
          // channels and never count.
          const QColor c = face.pixelColor(x, y);
          if ((c.green() > c.red() + 40 && c.green() > c.blue() + 40) ||
              (c.red() > c.blue() + 60 && c.red() > 120 && c.green() < 130))
            ++glyphPixels;
        }
      QVERIFY2(glyphPixels > 10, qPrintable(name + ": " + button->objectName()));
    }
  }
}

void TLayoutTest::FixedTextsFitTheirBoxes() {
  TShownForm shown;
  const QFontMetrics window(WindowFont());
  const QFontMetrics chart(ChartFont());
  const QString label1 = Q(Texts::Label1Prefix) + "0.12";
  // 110 x 15 is Label1's rectangle in the geometry test; a larger font would cut the text off
  // there.
  QVERIFY(window.horizontalAdvance(label1) <= 110);
  QVERIFY(window.height() <= 15);
  // Board texts start 2 pixels into their cell.
  for (int row = 0; row < 12; ++row)
    for (int column = 0; column < 5; ++column)
      QVERIFY2(window.horizontalAdvance(shown.Cell(column, row)) + 2 <= (column == 0 ? 125 : 70),
               qPrintable(shown.Cell(column, row)));
  for (std::string_view stop : {Texts::StopCycleLimit, Texts::StopNeckStrain,
                                Texts::StopThickStrain, Texts::StopNeckRate, Texts::StopElongation})
    QVERIFY2(window.horizontalAdvance(Q(stop)) <= 154, stop.data());
  for (const TChartStyle& style : ChartStyles())
    for (std::string_view line : style.FootLines)
      QVERIFY2(chart.horizontalAdvance(Q(line)) <= style.Width - (style.Bevel ? 2 : 0),
               line.data());
}

void TLayoutTest::SmallScreenGivesTheSmallClientWithScrollBars() {
  // The whole layout when the screen holds it with a window frame, else 750 x 500 and scroll bars
  // (the offscreen platform's 800 x 800 screen is too narrow).
  TShownForm shown;
  const QSize room = shown.Form->screen()->availableGeometry().size();
  // 16 and 48 pixels are kept for the window frame, so the whole layout needs a free area of at
  // least 1051 x 749. The expectation is worked out from the screen, so the test holds on large
  // and small ones.
  const bool whole = room.width() >= 1035 + 16 && room.height() >= 701 + 48;
  QCOMPARE(shown.Form->Scroller()->size(), whole ? QSize(1035, 701) : QSize(750, 500));
  QCOMPARE(shown.Form->Scroller()->verticalScrollBar()->isVisible(), !whole);
  QCOMPARE(shown.Form->Scroller()->horizontalScrollBar()->isVisible(), !whole);
}

}  // namespace necksim::testing
