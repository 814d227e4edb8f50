// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The interactive main window, TForm1, built on the window that only shows the program: its first
// activation runs FormActivate, its buttons press commands, the board is edited in place, the
// mode selector sets the mode, Ctrl+S saves the state, the board's menu restores the defaults.

#include "app/Form1View.h"

namespace necksim {

class TBoardGrid;
class TCommandHost;

class TForm1 : public TForm1View {
  Q_OBJECT

 public:
  explicit TForm1(TProgram& program, QWidget* parent = nullptr);
  ~TForm1() override;

  TBoardGrid* StringGrid1() const { return EditableGrid; }

  // Presses a command button's command: the busy cursor, Esc to stop, then the error box if any.
  void RunCommand(TCommand command);
  bool CommandRunning() const;

 protected:
  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void ConnectCommands();
  void ChooseWindowSize();
  void Activate();
  void SaveState();
  void RestoreDefaults();

  TProgram& Program;
  TBoardGrid* EditableGrid;
  TCommandHost* Host;
  bool ActivationQueued = false;
};

}  // namespace necksim
