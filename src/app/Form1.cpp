// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Form1.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLocale>
#include <QMessageBox>
#include <QMimeData>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <variant>

#include "app/BoardGrid.h"
#include "app/BoardTips.h"
#include "app/ChartView.h"
#include "app/ChartWindow.h"
#include "app/CommandHost.h"
#include "app/Dialogs.h"
#include "app/FileProblem.h"
#include "app/GlyphButton.h"
#include "app/Help.h"
#include "app/Look.h"
#include "app/PictureView.h"
#include "app/SaveFile.h"
#include "app/WindowGone.h"
#include "display/Texts.h"
#include "io/OverlayState.h"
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

// The command host's Begin and End around a scope, End also when the scope is left by a throw.
class TRunningCommand {
 public:
  explicit TRunningCommand(TCommandHost& host) : Host(host) { Host.Begin(); }
  ~TRunningCommand() { Host.End(); }
  TRunningCommand(const TRunningCommand&) = delete;
  TRunningCommand& operator=(const TRunningCommand&) = delete;

 private:
  TCommandHost& Host;
};

char LocaleSeparator() {
  return QLocale::system().decimalPoint() == QStringLiteral(",") ? ',' : '.';
}
}  // namespace

TForm1::TForm1(TProgram& program, QWidget* parent)
    : TForm1View(
          program, [&program](QWidget* client) { return new TBoardGrid(program, client); }, parent),
      Program(program),
      // The grid maker above made the editable grid.
      EditableGrid(static_cast<TBoardGrid*>(TForm1View::StringGrid1())),
      Host(new TCommandHost(this, {Image1(), Image2()}, this)),
      GoneWatch(std::make_unique<TWindowGoneWatch>(this, [this] { WindowDestroyed(); })) {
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
  connect(EditableGrid, &TBoardGrid::OpenRequested, this, &TForm1::OpenParameters);
  connect(EditableGrid, &TBoardGrid::SaveParametersRequested, this, &TForm1::SaveParameters);
  connect(EditableGrid, &TBoardGrid::ReplayRequested, this, &TForm1::Replay);
  // "Открыть…" and "Сохранить параметры…": run files and states; "Воспроизвести…": a state.
  auto* open = new QShortcut(OpenShortcut(), this);
  connect(open, &QShortcut::activated, this, &TForm1::OpenParameters);
  auto* saveRun = new QShortcut(SaveParametersShortcut(), this);
  connect(saveRun, &QShortcut::activated, this, &TForm1::SaveParameters);
  auto* replay = new QShortcut(ReplayShortcut(), this);
  connect(replay, &QShortcut::activated, this, &TForm1::Replay);
  setAcceptDrops(true);
  auto* save = new QShortcut(QKeySequence::Save, this);
  connect(save, &QShortcut::activated, this, &TForm1::SaveState);
  auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
  connect(help, &QShortcut::activated, this, &TForm1::ShowGuide);
  Image2()->OfferHelp();
  connect(Image2(), &TPictureView::GuideRequested, this, &TForm1::ShowGuide);
  connect(Image2(), &TPictureView::AboutRequested, this, [this] { ShowAbout(this); });
  for (int number = 1; number <= static_cast<int>(ChartCount); ++number)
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
  auto* window = new TChartWindow(Program, number, this);
  // A pin or a measured curve shows in every window of that chart.
  connect(window, &TChartWindow::OverlaysChanged, this, &TForm1::SyncViews);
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

void TForm1::WindowDestroyed() {
  if (Host->Running())
    Host->RequestClose();  // RunCommand or ReplayActions closes the window when the run returns
  else
    close();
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
  EditableGrid->ClearCellNote();
  std::optional<std::string> error;
  {
    const TRunningCommand running(*Host);
    error = Press(Program, command, *Host);
  }
  SyncViews();
  const TPressRecord& press = Program.Presses.back();
  if (error) {
    ShowCommandError(this, QString::fromStdString(*error));
    if (press.ErrorCell) PointAtErrorCell(*press.ErrorCell);
  }
  // A close request during the run closes the window without a word; Esc says that it stopped.
  if (Host->CloseRequested()) {
    close();
    return;
  }
  if (Host->EscPressed() && WasInterrupted(press))
    ShowInformation(this, QString::fromStdString(MessageBoxText(Texts::StopInterrupted)));
}

void TForm1::PointAtErrorCell(TCellAddress cell) {
  EditableGrid->SelectCell(cell.Column, cell.Row);
  EditableGrid->ShowCellNote(
      cell.Column, cell.Row,
      CellErrorNote(cell.Column, cell.Row, Program.Board.Cell(cell.Column, cell.Row),
                    Program.Board.DecimalSeparator()));
}

void TForm1::SaveState() {
  if (Host->Running()) return;
  const QString path =
      AskSavePath(this, QStringLiteral("necksim-state.json"), QStringLiteral("JSON (*.json)"));
  QString reason;
  if (!path.isEmpty() && !SaveStateTo(path, &reason)) ReportSaveFailure(this, path, reason);
}

namespace {
// A run file or a saved state, or the one line that says why it cannot be read.
std::optional<TParameterFile> ReadParameters(const QString& path, QString& problem) {
  try {
    return ReadParameterFile(path.toStdString());
  } catch (const TFileError& error) {
    problem = WindowFileProblem(error.what());
    return std::nullopt;
  }
}
}  // namespace

QString TForm1::LoadParametersFrom(const QString& path) {
  if (Host->Running()) return {};
  QString problem;
  const std::optional<TParameterFile> file = ReadParameters(path, problem);
  if (!file) return problem;
  EditableGrid->CommitEdit();
  ApplyParameterFile(Program, *file);
  ShowMode();
  EditableGrid->Sync();
  return {};
}

void TForm1::ShowMode() {
  // The load or replay recorded the mode already; a toggled item must not record it again.
  const QSignalBlocker quiet(ModeChoice());
  // No item at all for none, which an exclusive group does not allow once an item was checked.
  ModeChoice()->setExclusive(false);
  for (int index = 0; index < 3; ++index)
    ModeItem(index)->setChecked(static_cast<int>(Program.Mode) == index);
  ModeChoice()->setExclusive(true);
}

bool TForm1::SaveParametersTo(const QString& path, QString* reason) const {
  return SaveAtomically(
      path, [this](std::ostream& out) { WriteRunFile(Program.Board, Program.Mode, out); }, reason);
}

void TForm1::OpenParameters() {
  if (Host->Running()) return;
  const QString path = AskOpenPath(this);
  if (path.isEmpty()) return;
  if (const QString problem = LoadParametersFrom(path); !problem.isEmpty())
    ShowCommandError(this, problem);
}

void TForm1::SaveParameters() {
  if (Host->Running()) return;
  EditableGrid->CommitEdit();
  const QString path =
      AskSavePath(this, QStringLiteral("necksim-run.json"), QStringLiteral("JSON (*.json)"));
  QString reason;
  if (!path.isEmpty() && !SaveParametersTo(path, &reason)) ReportSaveFailure(this, path, reason);
}

namespace {
// The saved state's actions, or the one line that says why the file cannot be replayed.
std::optional<TParameterFile> ReadReplayable(const QString& path, QString& problem) {
  std::optional<TParameterFile> file = ReadParameters(path, problem);
  if (!file) return std::nullopt;
  const QString name = QFileInfo(path).fileName();
  if (!file->IsState)
    problem = QStringLiteral(
                  "%1: файл расчёта хранит только параметры; воспроизвести можно "
                  "сохранённое состояние (Ctrl+S)")
                  .arg(name);
  else if (!file->HasActions)
    problem = QStringLiteral("%1: состояние не содержит действий (actions), воспроизводить нечего")
                  .arg(name);
  if (!problem.isEmpty()) return std::nullopt;
  return file;
}

QString CommandCaption(TCommand command) {
  const std::string_view caption = command == TCommand::Heterogeneity ? Texts::BitBtn2Caption
                                   : command == TCommand::Curve       ? Texts::BitBtn3Caption
                                                                      : Texts::BitBtn4Caption;
  return QString::fromUtf8(caption.data(), static_cast<int>(caption.size())).trimmed();
}

struct TReplayedError {
  std::size_t Number = 0;  // the action's place in the state, from 1
  TCommand Command = TCommand::Heterogeneity;
  QString Text;
};

// One box for all the replayed presses that ended with an error, the first ones listed.
QString ReplayErrorsText(const std::vector<TReplayedError>& errors) {
  constexpr std::size_t Listed = 10;
  QString text =
      QStringLiteral("При воспроизведении команды закончились ошибкой (%1):").arg(errors.size());
  for (std::size_t i = 0; i < errors.size() && i < Listed; ++i)
    text += QStringLiteral("\nдействие %1, «%2»: %3")
                .arg(errors[i].Number)
                .arg(CommandCaption(errors[i].Command), errors[i].Text);
  if (errors.size() > Listed) text += QStringLiteral("\n…и ещё %1").arg(errors.size() - Listed);
  return text;
}
}  // namespace

QString TForm1::ReplayFrom(const QString& path) {
  if (Host->Running()) return {};
  QString problem;
  const std::optional<TParameterFile> file = ReadReplayable(path, problem);
  if (file && ReplayActions(file->Actions, file->DecimalSeparator)) problem = RestoreOverlays(path);
  return problem;
}

QString TForm1::RestoreOverlays(const QString& path) {
  try {
    Program.Overlays.Assign(ReadStateOverlays(QFile::encodeName(path).toStdString()));
  } catch (const std::exception& error) {
    return WindowFileProblem("'" + QFileInfo(path).fileName().toStdString() + "': " + error.what());
  }
  SyncViews();
  return {};
}

void TForm1::Replay() {
  if (Host->Running()) return;
  const QString path = AskOpenPath(this);
  if (path.isEmpty()) return;
  QString problem;
  const std::optional<TParameterFile> file = ReadReplayable(path, problem);
  if (!file) {
    ShowCommandError(this, problem);
    return;
  }
  // What the window holds now is replaced; ask only when there is something to lose.
  if (!Program.Actions.empty()) {
    const auto answer = QMessageBox::question(
        this, QString::fromLatin1(ApplicationTitle),
        QStringLiteral("Воспроизвести сохранённое состояние? Текущие значения таблицы, графики и "
                       "результаты будут заменены."));
    if (answer != QMessageBox::Yes) return;
  }
  if (!ReplayActions(file->Actions, file->DecimalSeparator)) return;
  // The chart windows' overlays as the state had them.
  if (const QString overlays = RestoreOverlays(path); !overlays.isEmpty())
    ShowCommandError(this, overlays);
}

void TForm1::SyncViews() {
  Sync();
  for (TChartWindow* window : ChartWindows()) window->Sync();
}

bool TForm1::ReplayActions(const std::vector<TProgramAction>& actions, char separator) {
  if (Host->Running()) return false;
  EditableGrid->CommitEdit();
  EditableGrid->ClearCellNote();
  // Started again exactly as the window starts: the separator, the first activation.
  ResetProgram(Program, separator);
  FormActivate(Program);
  EditableGrid->SetFirstRowHeights();
  ShowMode();
  SyncViews();

  const QString title = windowTitle();
  std::vector<TReplayedError> errors;
  std::size_t performed = 0;
  {
    const TRunningCommand running(*Host);
    for (const TProgramAction& action : actions) {
      const auto* press = std::get_if<TPressCommand>(&action);
      if (press)
        setWindowTitle(QStringLiteral("%1 (воспроизведение: %2 из %3)")
                           .arg(title)
                           .arg(performed + 1)
                           .arg(actions.size()));
      const std::optional<std::string> error = ApplyAction(Program, action, *Host);
      ++performed;
      if (error) errors.push_back({performed, press->Command, QString::fromStdString(*error)});
      // A moved row keeps its height, as when it is dragged.
      if (const auto* move = std::get_if<TMoveRow>(&action))
        EditableGrid->MoveRowHeight(move->From, move->To);
      if (press) SyncViews();
      if (Host->EscPressed() || Host->CloseRequested()) break;
    }
  }
  setWindowTitle(title);
  ShowMode();
  SyncViews();
  const bool stopped = Host->EscPressed();
  if (Host->CloseRequested()) {
    close();
    return false;
  }
  if (!errors.empty()) {
    ShowCommandError(this, ReplayErrorsText(errors));
    if (const TPressRecord& press = Program.Presses.back(); press.Error && press.ErrorCell)
      PointAtErrorCell(*press.ErrorCell);
  }
  if (stopped) {
    ShowInformation(this, QStringLiteral("Воспроизведение прервано пользователем (выполнено "
                                         "действий: %1 из %2).")
                              .arg(performed)
                              .arg(actions.size()));
    return false;
  }
  return true;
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
