// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Form1.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QTimer>
#include <fstream>

#include "app/BoardGrid.h"
#include "app/ChartView.h"
#include "app/CommandHost.h"
#include "app/Dialogs.h"
#include "app/GlyphButton.h"
#include "app/Look.h"
#include "app/PictureView.h"
#include "display/Texts.h"
#include "io/StateWriter.h"
#include "simulation/Commands.h"

// The glyphs live in a static library: the resource must be pulled in by name, from the global
// namespace.
static void InitialiseGlyphs() {
  Q_INIT_RESOURCE(glyphs);
}

namespace necksim {

namespace {
constexpr QSize LayoutSize(1035, 701);  // where the controls reach, pixels
constexpr QSize SmallClient(750, 500);  // the client area FormCreate sets
constexpr QPoint WindowPlace(227, 177);
// Room a window manager usually takes around a client area (title bar, borders), pixels.
constexpr QSize FrameAllowance(16, 48);

QString Text(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

QIcon Glyph(const char* name) {
  return QIcon(QStringLiteral(":/glyphs/%1.png").arg(name));
}

char LocaleSeparator() {
  return QLocale::system().decimalPoint() == QStringLiteral(",") ? ',' : '.';
}
}  // namespace

TForm1::TForm1(TProgram& program, QWidget* parent) : TForm1(program, &program, parent) {}

TForm1::TForm1(const TProgram& program, QWidget* parent) : TForm1(program, nullptr, parent) {}

TForm1::TForm1(const TProgram& view, TProgram* program, QWidget* parent)
    : QMainWindow(parent), View(view), Program(program) {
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

  CreateControls();
  FormCreate();
  ConnectControls();
  SeenLabelRevision = View.Labels.Revision();
  if (Program != nullptr) ChooseWindowSize();
}

TForm1::~TForm1() = default;

void TForm1::CreateControls() {
  // Creation order decides the stacking where controls overlap: a later control lies on top.
  Specimen = new TPictureView(View.Image1, Client);
  Specimen->setObjectName(QStringLiteral("Image1"));
  Notices = new TPictureView(View.Image2, Client);
  Notices->setObjectName(QStringLiteral("Image2"));
  Buttons[0] = new TGlyphButton(Glyph("close"), Text(Texts::BitBtn1Caption), Client);
  TBoard* board = Program != nullptr ? &Program->Board : nullptr;
  Grid = new TBoardGrid(View.Board, board, Client);
  Buttons[1] = new TGlyphButton(Glyph("retry"), Text(Texts::BitBtn2Caption), Client);
  Charts[0] = new TChartView(View.Charts[0], Client);
  Buttons[2] = new TGlyphButton(Glyph("retry"), Text(Texts::BitBtn3Caption), Client);
  Charts[1] = new TChartView(View.Charts[1], Client);
  Charts[2] = new TChartView(View.Charts[2], Client);
  Charts[3] = new TChartView(View.Charts[3], Client);
  ModeGroup = new QGroupBox(Text(Texts::RadioGroupCaption), Client);
  Buttons[3] = new TGlyphButton(Glyph("ok"), Text(Texts::BitBtn4Caption), Client);

  for (std::size_t i = 0; i < Labels.size(); ++i) {
    QLabel* label = new QLabel(QString::fromStdString(View.Labels[i]), Charts[2]);
    label->setObjectName(QStringLiteral("Label%1").arg(i + 1));
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Labels[i] = label;
  }
  Labels[0]->setWordWrap(true);  // fixed size; Label2 to Label5 size themselves to the caption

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

void TForm1::FormCreate() {
  // The charts take their places from their styles; these are the other controls'.
  Labels[0]->setGeometry(55, 90, 110, 15);
  for (int i = 1; i < 5; ++i) {
    Labels[static_cast<std::size_t>(i)]->move(55, 90 + 30 * i);
    Labels[static_cast<std::size_t>(i)]->adjustSize();
  }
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

void TForm1::ConnectControls() {
  // A focused auto-default button takes Enter itself; outside a dialog it also drops its default
  // mark when it loses the focus, so the Execute button is the default and not auto-default.
  BitBtn4()->setAutoDefault(false);
  BitBtn4()->setDefault(true);
  const std::array<QWidget*, 8> focusOrder{BitBtn1(), Grid,     BitBtn2(), BitBtn3(),
                                           Modes[0],  Modes[1], Modes[2],  BitBtn4()};
  for (QWidget* control : focusOrder) control->setFocusPolicy(Qt::StrongFocus);
  for (std::size_t i = 1; i < focusOrder.size(); ++i) setTabOrder(focusOrder[i - 1], focusOrder[i]);
  BitBtn1()->setFocus();

  Host = new TCommandHost({Specimen, Notices}, this);
  connect(BitBtn1(), &QPushButton::clicked, this, &QWidget::close);
  if (Program == nullptr) return;
  connect(BitBtn2(), &QPushButton::clicked, this, [this] { RunCommand(TCommand::Heterogeneity); });
  connect(BitBtn3(), &QPushButton::clicked, this, [this] { RunCommand(TCommand::Curve); });
  connect(BitBtn4(), &QPushButton::clicked, this, [this] { RunCommand(TCommand::Execute); });
  connect(ModeButtons, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
    if (const auto mode = ModeFromIndex(id); checked && mode) Program->Mode = *mode;
  });
  connect(Grid, &TBoardGrid::RestoreDefaultsRequested, this, &TForm1::RestoreDefaults);
  auto* save = new QShortcut(QKeySequence::Save, this);
  connect(save, &QShortcut::activated, this, &TForm1::SaveState);
}

void TForm1::ChooseWindowSize() {
  const QScreen* screen =
      this->screen() != nullptr ? this->screen() : QGuiApplication::primaryScreen();
  const QRect available = screen != nullptr ? screen->availableGeometry() : QRect();
  const QSize room = available.size() - FrameAllowance;
  const bool whole = room.width() >= LayoutSize.width() && room.height() >= LayoutSize.height();
  resize(whole ? LayoutSize : SmallClient);
  const QRect wanted(available.topLeft() + WindowPlace, size() + FrameAllowance);
  if (available.contains(wanted))
    move(wanted.topLeft());
  else if (available.isValid())
    move(available.center() - QRect(QPoint(), size() + FrameAllowance).center());
}

bool TForm1::event(QEvent* event) {
  if (event->type() == QEvent::WindowActivate) Activate();
  return QMainWindow::event(event);
}

void TForm1::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (Shown) return;
  Shown = true;
  Sync();  // every child has its final size now, so the charts fit their axes once
  // Where the platform never activates a window (offscreen, a bare X server) the first
  // activation's work is done right after the first show.
  QTimer::singleShot(0, this, &TForm1::Activate);
}

void TForm1::Activate() {
  if (Program == nullptr || Program->Activated) return;
  Program->Board.SetDecimalSeparator(LocaleSeparator());
  FormActivate(*Program);
  Sync();
}

void TForm1::keyPressEvent(QKeyEvent* event) {
  // Enter reaches the window when the focused control does not use it: the default button's.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
      (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && Program != nullptr) {
    BitBtn4()->click();
    return;
  }
  QMainWindow::keyPressEvent(event);
}

void TForm1::Sync() {
  for (TChartView* chart : Charts) chart->Sync();
  for (TPictureView* picture : {Specimen, Notices})
    if (picture->Sync()) picture->update();
  if (View.Labels.Revision() != SeenLabelRevision) {
    SeenLabelRevision = View.Labels.Revision();
    for (std::size_t i = 0; i < Labels.size(); ++i) {
      Labels[i]->setText(QString::fromStdString(View.Labels[i]));
      if (i > 0) Labels[i]->adjustSize();
    }
  }
  Grid->Sync();
}

bool TForm1::CommandRunning() const {
  return Host->Running();
}

void TForm1::RunCommand(TCommand command) {
  if (Program == nullptr || Host->Running()) return;
  Grid->CommitEdit();  // the command reads what the user typed into an open cell editor
  std::optional<std::string> error;
  {
    struct TRunning {
      TCommandHost& Host;
      ~TRunning() { Host.End(); }
    } running{*Host};
    Host->Begin();
    error = Press(*Program, command, *Host);
  }
  Sync();
  if (error) ShowCommandError(this, QString::fromStdString(*error));
}

bool TForm1::SaveStateTo(const QString& path) const {
  std::ofstream file(path.toStdString(), std::ios::binary);
  WriteStateJson(View, file);
  file.close();
  return static_cast<bool>(file);
}

void TForm1::SaveState() {
  if (Host->Running()) return;
  const QString path =
      AskSavePath(this, QStringLiteral("necksim-state.json"), QStringLiteral("JSON (*.json)"));
  if (!path.isEmpty() && !SaveStateTo(path)) ReportSaveFailure(this, path);
}

void TForm1::RestoreDefaults() {
  if (Program == nullptr || Host->Running()) return;
  const auto answer = QMessageBox::question(
      this, QString::fromLatin1(ApplicationTitle),
      QStringLiteral(
          "Записать в таблицу значения по умолчанию? Введённые значения будут потеряны."));
  if (answer != QMessageBox::Yes) return;
  Grid->CommitEdit();
  RestoreBoardDefaults(*Program);
  Grid->Sync();
}

}  // namespace necksim
