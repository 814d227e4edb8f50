// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Form1.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLocale>
#include <QMessageBox>
#include <QMimeData>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <fstream>

#include "app/BoardGrid.h"
#include "app/ChartView.h"
#include "app/ChartWindow.h"
#include "app/CommandHost.h"
#include "app/Dialogs.h"
#include "app/GlyphButton.h"
#include "app/Help.h"
#include "app/Look.h"
#include "app/PictureView.h"
#include "display/Texts.h"
#include "io/ParameterFile.h"
#include "io/RunFileWriter.h"
#include "platform/CommandError.h"
#include "simulation/Actions.h"
#include "simulation/Commands.h"

namespace necksim {

namespace {
constexpr QSize SmallClient(750, 500);  // the client area FormCreate sets
constexpr QPoint WindowPlace(227, 177);
// Room a window manager usually takes around a client area (title bar, borders), pixels.
constexpr QSize FrameAllowance(16, 48);

bool WasInterrupted(const TPressRecord& press) {
  return press.Run && !press.Run->Repeats.empty() &&
         press.Run->Repeats.back().StopMessage == Texts::StopInterrupted;
}

char LocaleSeparator() {
  return QLocale::system().decimalPoint() == QStringLiteral(",") ? ',' : '.';
}
}  // namespace

TForm1::TForm1(TProgram& program, QWidget* parent)
    : TForm1View(
          program, [&program](QWidget* client) { return new TBoardGrid(program.Board, client); },
          parent),
      Program(program),
      // The grid maker above made the editable grid.
      EditableGrid(static_cast<TBoardGrid*>(TForm1View::StringGrid1())),
      Host(new TCommandHost(this, {Image1(), Image2()}, this)) {
  ConnectCommands();
  ChooseWindowSize();
}

TForm1::~TForm1() = default;

void TForm1::ConnectCommands() {
  connect(BitBtn2(), &QPushButton::clicked, this, [this] { RunCommand(TCommand::Heterogeneity); });
  connect(BitBtn3(), &QPushButton::clicked, this, [this] { RunCommand(TCommand::Curve); });
  connect(BitBtn4(), &QPushButton::clicked, this, [this] { RunCommand(TCommand::Execute); });
  connect(ModeChoice(), &QButtonGroup::idToggled, this, [this](int id, bool checked) {
    if (const auto mode = ModeFromIndex(id); checked && mode) SelectMode(Program, *mode);
  });
  connect(EditableGrid, &TBoardGrid::RestoreDefaultsRequested, this, &TForm1::RestoreDefaults);
  // "Открыть…" (Ctrl+O) and "Сохранить параметры…" (Ctrl+Shift+S): run files and states.
  auto* open = new QShortcut(QKeySequence::Open, this);
  connect(open, &QShortcut::activated, this, &TForm1::OpenParameters);
  auto* saveRun = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), this);
  connect(saveRun, &QShortcut::activated, this, &TForm1::SaveParameters);
  setAcceptDrops(true);
  auto* save = new QShortcut(QKeySequence::Save, this);
  connect(save, &QShortcut::activated, this, &TForm1::SaveState);
  auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
  connect(help, &QShortcut::activated, this, &TForm1::ShowGuide);
  Image2()->OfferHelp();
  connect(Image2(), &TPictureView::GuideRequested, this, &TForm1::ShowGuide);
  connect(Image2(), &TPictureView::AboutRequested, this, [this] { ShowAbout(this); });
  for (int number = 1; number <= 4; ++number)
    connect(Chart(number), &TChartView::OpenWindowRequested, this,
            [this, number] { OpenChartWindow(number); });
}

void TForm1::ChooseWindowSize() {
  const QScreen* screen =
      this->screen() != nullptr ? this->screen() : QGuiApplication::primaryScreen();
  const QRect available = screen != nullptr ? screen->availableGeometry() : QRect();
  const QSize room = available.size() - FrameAllowance;
  const bool whole = room.width() >= LayoutSize.width() && room.height() >= LayoutSize.height();
  // On a small screen (or a large scale factor) even the small client area may not fit: the
  // window then takes what there is and its client area scrolls.
  resize(whole ? LayoutSize : available.isValid() ? SmallClient.boundedTo(room) : SmallClient);
  const QRect wanted(available.topLeft() + WindowPlace, size() + FrameAllowance);
  if (available.contains(wanted)) {
    move(wanted.topLeft());
  } else if (available.isValid()) {
    const QPoint centred = available.center() - QRect(QPoint(), size() + FrameAllowance).center();
    move(std::max(centred.x(), available.left()), std::max(centred.y(), available.top()));
  }
}

TChartWindow* TForm1::OpenChartWindow(int number) {
  const TLabels* labels = number == 3 ? &Program.Labels : nullptr;
  auto* window =
      new TChartWindow(Program.Charts.at(static_cast<std::size_t>(number - 1)), labels, this);
  Windows.emplace_back(window);
  window->show();
  window->raise();
  return window;
}

std::vector<TChartWindow*> TForm1::ChartWindows() const {
  std::vector<TChartWindow*> open;
  for (const QPointer<TChartWindow>& window : Windows)
    if (window) open.push_back(window);
  return open;
}

TGuideWindow* TForm1::ShowGuide() {
  if (Host->Running()) return nullptr;
  if (!Guide) Guide = new TGuideWindow(this);
  Guide->show();
  Guide->raise();
  Guide->activateWindow();
  return Guide;
}

void TForm1::closeEvent(QCloseEvent* event) {
  TForm1View::closeEvent(event);
  if (!event->isAccepted()) return;
  for (TChartWindow* window : ChartWindows()) window->close();
  if (Guide) Guide->close();
}

bool TForm1::event(QEvent* event) {
  if (event->type() == QEvent::WindowActivate) Activate();
  return TForm1View::event(event);
}

void TForm1::showEvent(QShowEvent* event) {
  TForm1View::showEvent(event);
  if (ActivationQueued) return;
  ActivationQueued = true;
  // Where the platform never activates a window (offscreen, a bare X server) the first
  // activation's work is done right after the first show.
  QTimer::singleShot(0, this, &TForm1::Activate);
}

void TForm1::Activate() {
  if (Program.Activated) return;
  Program.Board.SetDecimalSeparator(LocaleSeparator());
  FormActivate(Program);
  Sync();
}

void TForm1::keyPressEvent(QKeyEvent* event) {
  // Enter reaches the window when the focused control does not use it: the default button's.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
      (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    BitBtn4()->click();
    return;
  }
  TForm1View::keyPressEvent(event);
}

bool TForm1::CommandRunning() const {
  return Host->Running();
}

void TForm1::RunCommand(TCommand command) {
  if (Host->Running()) return;
  EditableGrid->CommitEdit();  // the command reads what the user typed into an open cell editor
  std::optional<std::string> error;
  {
    struct TRunning {
      TCommandHost& Host;
      ~TRunning() { Host.End(); }
    } running{*Host};
    Host->Begin();
    error = Press(Program, command, *Host);
  }
  Sync();
  for (TChartWindow* window : ChartWindows()) window->Sync();
  const TPressRecord& press = Program.Presses.back();
  if (error) {
    ShowCommandError(this, QString::fromStdString(*error));
    if (press.ErrorCell) EditableGrid->SelectCell(press.ErrorCell->Column, press.ErrorCell->Row);
  }
  // A close request during the run closes the window without a word; Esc says that it stopped.
  if (Host->CloseRequested()) {
    close();
    return;
  }
  if (Host->EscPressed() && WasInterrupted(press))
    ShowInformation(this, QString::fromStdString(MessageBoxText(Texts::StopInterrupted)));
}

void TForm1::SaveState() {
  if (Host->Running()) return;
  const QString path =
      AskSavePath(this, QStringLiteral("necksim-state.json"), QStringLiteral("JSON (*.json)"));
  QString reason;
  if (!path.isEmpty() && !SaveStateTo(path, &reason)) ReportSaveFailure(this, path, reason);
}

QString TForm1::LoadParametersFrom(const QString& path) {
  if (Host->Running()) return {};
  TParameterFile file;
  try {
    file = ReadParameterFile(path.toStdString());
  } catch (const TFileError& error) {
    return QString::fromStdString(error.what());
  }
  EditableGrid->CommitEdit();
  ApplyParameterFile(Program, file);
  // The selector shows the loaded mode; no item at all for none.
  ModeChoice()->setExclusive(false);
  for (int index = 0; index < 3; ++index)
    ModeItem(index)->setChecked(static_cast<int>(Program.Mode) == index);
  ModeChoice()->setExclusive(true);
  EditableGrid->Sync();
  return {};
}

bool TForm1::SaveParametersTo(const QString& path) const {
  std::ofstream out(path.toStdString(), std::ios::binary);
  WriteRunFile(Program.Board, Program.Mode, out);
  out.close();
  return static_cast<bool>(out);
}

void TForm1::OpenParameters() {
  if (Host->Running()) return;
  const QString path = QFileDialog::getOpenFileName(this, QString(), QString(),
                                                    QStringLiteral("JSON (*.json);;* (*)"));
  if (path.isEmpty()) return;
  if (const QString problem = LoadParametersFrom(path); !problem.isEmpty())
    ShowCommandError(this, problem);
}

void TForm1::SaveParameters() {
  if (Host->Running()) return;
  EditableGrid->CommitEdit();
  const QString path =
      AskSavePath(this, QStringLiteral("necksim-run.json"), QStringLiteral("JSON (*.json)"));
  if (!path.isEmpty() && !SaveParametersTo(path)) ReportSaveFailure(this, path, QString());
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
  if (!Host->Running() && event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  if (urls.isEmpty() || !urls.front().isLocalFile()) return;
  event->acceptProposedAction();
  if (const QString problem = LoadParametersFrom(urls.front().toLocalFile()); !problem.isEmpty())
    ShowCommandError(this, problem);
}

void TForm1::RestoreDefaults() {
  if (Host->Running()) return;
  const auto answer = QMessageBox::question(
      this, QString::fromLatin1(ApplicationTitle),
      QStringLiteral(
          "Записать в таблицу значения по умолчанию? Введённые значения будут потеряны."));
  if (answer != QMessageBox::Yes) return;
  EditableGrid->CommitEdit();
  RestoreBoardDefaults(Program);
  EditableGrid->Sync();
}

}  // namespace necksim
