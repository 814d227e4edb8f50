// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Form1View.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QScrollArea>

#include "app/BoardGridView.h"
#include "app/ChartLabels.h"
#include "app/ChartView.h"
#include "app/GlyphButton.h"
#include "app/Look.h"
#include "app/PictureView.h"
#include "app/SaveFile.h"
#include "display/Texts.h"
#include "io/StateWriter.h"

// The glyphs live in a static library: the resource must be pulled in by name, from the global
// namespace.
static void InitialiseGlyphs() {
  Q_INIT_RESOURCE(glyphs);
}

namespace necksim {

namespace {

QString Text(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

QIcon Glyph(const char* name) {
  return QIcon(QStringLiteral(":/glyphs/%1.png").arg(name));
}
}  // namespace

TForm1View::TForm1View(const TProgram& program, QWidget* parent)
    : TForm1View(
          program,
          [&program](QWidget* client) { return new TBoardGridView(program.Board, client); },
          parent) {}

TForm1View::TForm1View(const TProgram& program, const TGridMaker& makeGrid, QWidget* parent)
    : QMainWindow(parent), View(program) {
  InitialiseGlyphs();
  setWindowTitle(Text(Texts::WindowCaption));
  setFont(WindowFont());
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, ToQColor(clBtnFace));
  palette.setColor(QPalette::Button, ToQColor(clBtnFace));
  setPalette(palette);

  Scroll = new QScrollArea(this);
  Scroll->setFrameShape(QFrame::NoFrame);
  Scroll->setFocusPolicy(Qt::NoFocus);
  Scroll->setWidgetResizable(false);
  Client = new QWidget;
  Client->setObjectName(QStringLiteral("Form1"));
  Client->setFixedSize(LayoutSize);
  Client->setAutoFillBackground(true);
  Scroll->setWidget(Client);
  setCentralWidget(Scroll);

  CreateControls(makeGrid);
  FormCreate();
  ConnectControls();
}

TForm1View::~TForm1View() = default;

QLabel* TForm1View::Label(int number) const {
  return Captions->Label(static_cast<std::size_t>(number - 1));
}

void TForm1View::CreateControls(const TGridMaker& makeGrid) {
  // Creation order decides the stacking where controls overlap: a later control lies on top.
  Specimen = new TPictureView(View.Image1, Client);
  Specimen->setObjectName(QStringLiteral("Image1"));
  Notices = new TPictureView(View.Image2, Client);
  Notices->setObjectName(QStringLiteral("Image2"));
  Buttons[0] = new TGlyphButton(Glyph("close"), Text(Texts::BitBtn1Caption), Client);
  Grid = makeGrid(Client);
  Buttons[1] = new TGlyphButton(Glyph("retry"), Text(Texts::BitBtn2Caption), Client);
  Charts[0] = new TChartView(View.Charts[0], Client);
  Buttons[2] = new TGlyphButton(Glyph("retry"), Text(Texts::BitBtn3Caption), Client);
  for (std::size_t index = 1; index < Charts.size(); ++index)
    Charts[index] = new TChartView(View.Charts[index], Client);
  ModeGroup = new QGroupBox(Text(Texts::RadioGroupCaption), Client);
  Buttons[3] = new TGlyphButton(Glyph("ok"), Text(Texts::BitBtn4Caption), Client);

  Captions = std::make_unique<TChartLabels>(View.Labels, Charts[2]);

  ModeButtons = new QButtonGroup(this);
  const std::array<std::string_view, 3> items{Texts::Mode0, Texts::Mode1, Texts::Mode2};
  for (std::size_t i = 0; i < items.size(); ++i) {
    Modes[i] = new QRadioButton(Text(items[i]), ModeGroup);
    ModeButtons->addButton(Modes[i], static_cast<int>(i));
  }
  // No item is selected in TMode::None; an exclusive group allows that until the first pick.
  if (View.Mode != TMode::None) Modes[static_cast<std::size_t>(View.Mode)]->setChecked(true);

  for (std::size_t i = 0; i < Buttons.size(); ++i)
    Buttons[i]->setObjectName(QStringLiteral("BitBtn%1").arg(i + 1));
  Grid->setObjectName(QStringLiteral("StringGrid1"));
  ModeGroup->setObjectName(QStringLiteral("RadioGroup1"));
}

void TForm1View::FormCreate() {
  // The charts take their places from their styles, the labels theirs from Chart3; these are
  // the other controls'.
  BitBtn1()->setGeometry(80, 523, 65, 53);
  BitBtn2()->setGeometry(8, 336, 137, 53);
  BitBtn3()->setGeometry(8, 392, 137, 49);
  BitBtn4()->setGeometry(8, 523, 73, 53);
  ModeGroup->setGeometry(8, 446, 137, 78);
  Specimen->move(8, 574);
  Notices->move(427, 130);
  Grid->setGeometry(8, 128, 417, 207);

  // One column of items sharing the height below the caption, as the radio group arranges them.
  const int textHeight = ModeGroup->fontMetrics().height();
  const int count = static_cast<int>(Modes.size());
  const int free = ModeGroup->height() - textHeight - 5;
  const int itemHeight = free / count;
  const int top = textHeight + 1 + (free % count) / 2;
  for (int i = 0; i < count; ++i)
    Modes[static_cast<std::size_t>(i)]->setGeometry(8, top + i * itemHeight,
                                                    ModeGroup->width() - 10, itemHeight);
}

void TForm1View::ConnectControls() {
  // A focused auto-default button takes Enter itself; outside a dialog it also drops its default
  // mark when it loses the focus, so the Execute button is the default and not auto-default.
  BitBtn4()->setAutoDefault(false);
  BitBtn4()->setDefault(true);
  const std::array<QWidget*, 8> focusOrder{BitBtn1(), Grid,     BitBtn2(), BitBtn3(),
                                           Modes[0],  Modes[1], Modes[2],  BitBtn4()};
  for (QWidget* control : focusOrder) control->setFocusPolicy(Qt::StrongFocus);
  for (std::size_t i = 1; i < focusOrder.size(); ++i) setTabOrder(focusOrder[i - 1], focusOrder[i]);
  BitBtn1()->setFocus();
  connect(BitBtn1(), &QPushButton::clicked, this, &QWidget::close);
}

void TForm1View::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (Shown) return;
  Shown = true;
  Sync();  // every child has its final size now, so the charts fit their axes once
}

void TForm1View::Sync() {
  for (TChartView* chart : Charts) chart->Sync();
  for (TPictureView* picture : {Specimen, Notices})
    if (picture->Sync()) picture->update();
  Captions->Sync();
  Grid->Sync();
}

bool TForm1View::SaveStateTo(const QString& path, QString* reason) const {
  return SaveAtomically(
      path, [this](std::ostream& out) { WriteStateJson(View, out); }, reason);
}

}  // namespace necksim
