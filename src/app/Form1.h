// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The interactive main window, TForm1, built on the window that only shows the program: its first
// activation runs FormActivate, its buttons press commands, the board is edited in place, the
// mode selector sets the mode, Ctrl+S saves the state, Ctrl+O and Ctrl+Shift+S load and save
// parameters, Ctrl+R ("Воспроизвести…") replays a saved state, the board's menu offers these and
// restores the defaults. Every change goes through the program's doors: a saved state records it.

#include <QPointer>
#include <memory>
#include <vector>

#include "app/Form1View.h"

namespace necksim {

class TBoardGrid;
class TChartWindow;
class TCommandHost;
class TGuideWindow;
class TWindowGoneWatch;

class TForm1 : public TForm1View {
  Q_OBJECT

 public:
  explicit TForm1(TProgram& program, QWidget* parent = nullptr);
  ~TForm1() override;

  TBoardGrid* StringGrid1() const { return EditableGrid; }

  // Presses a command button's command: the busy cursor, Esc to stop, then the error box if any.
  void RunCommand(TCommand command);
  bool CommandRunning() const;

  // A chart large in a window of its own (the chart menu's "Открыть в отдельном окне"); the
  // windows open now, synced when a command returns and closed with this window.
  TChartWindow* OpenChartWindow(int number);
  std::vector<TChartWindow*> ChartWindows() const;
  // F1: the guide's window (one, raised when it is already open).
  TGuideWindow* ShowGuide();

  // Loads a run file or the board and mode of a saved state (no overlays; no command runs, the
  // random source
  // is left alone). Returns the one-line problem of a bad file, the board then unchanged; empty
  // on success.
  QString LoadParametersFrom(const QString& path);
  // The board's values and the mode as a run file, written atomically (see SaveFile.h); false
  // with `reason` when it could not be.
  bool SaveParametersTo(const QString& path, QString* reason = nullptr) const;

  // "Воспроизвести…" without its file chooser and question: replays the actions of the saved
  // state at `path` (see ReplayActions). Returns the one-line problem of a file that cannot be
  // replayed (not a state, no actions, unreadable), the program then unchanged; empty otherwise.
  QString ReplayFrom(const QString& path);
  // Starts the program afresh as the window starts it, with `separator`, and performs `actions`
  // with the command host (busy cursor, the notice board's progress, Esc or a close request stop
  // the press and the replay), the views following each press. The errors of the replayed
  // presses are collected into one message box at the end. True when every action was performed.
  bool ReplayActions(const std::vector<TProgramAction>& actions, char separator);
  // The chart windows' overlays of the saved state at `path` (none when it has none) in place
  // of the present ones; the one-line problem when they cannot be read, empty otherwise.
  QString RestoreOverlays(const QString& path);

 protected:
  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void ConnectCommands();
  void ChooseWindowSize();
  void Activate();
  void SaveState();
  void RestoreDefaults();
  void OpenParameters();
  void SaveParameters();
  void Replay();
  // The selector shows the program's mode (no item for none) without recording a mode action.
  void ShowMode();
  void SyncViews();
  // After a command's error box: the failing cell selected, with a note of its caption and name
  // (and of the decimal separator, where only that was wrong).
  void PointAtErrorCell(TCellAddress cell);
  // The native window destroyed from outside: a running command stops, then the window closes
  // (and with the last window the application ends).
  void WindowDestroyed();
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

  TProgram& Program;
  TBoardGrid* EditableGrid;
  TCommandHost* Host;
  bool ActivationQueued = false;
  std::vector<QPointer<TChartWindow>> Windows;
  QPointer<TGuideWindow> Guide;
  std::unique_ptr<TWindowGoneWatch> GoneWatch;
};

}  // namespace necksim
