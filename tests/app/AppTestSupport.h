// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Helpers shared by the window's tests: a window over a fresh program, shown and activated, and a
// catcher that answers the modal message boxes and pop-up menus a command or a click opens.

#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <memory>
#include <vector>

#include "app/Form1.h"
#include "simulation/Program.h"

namespace necksim::testing {

struct TSeenBox {
  QString Title;
  QString Text;
  QMessageBox::Icon Icon = QMessageBox::NoIcon;
  QMessageBox::StandardButtons Buttons;
  QStringList ButtonTexts;  // as shown, access-key marks removed
};

// Polls for a modal message box or a pop-up menu while it lives; records what it saw and closes
// it (OK, or the answer given for question boxes; menus are dismissed).
class TModalCatcher : public QObject {
  Q_OBJECT

 public:
  explicit TModalCatcher(QMessageBox::StandardButton answer = QMessageBox::Ok);

  std::vector<TSeenBox> Boxes;
  std::vector<QStringList> Menus;  // the action texts of every menu seen

 private:
  void Poll();
  QMessageBox::StandardButton Answer;
  QTimer Timer;
};

// Answers the file dialog with `path` whenever one is open.
class TFileDialogAnswer : public QObject {
  Q_OBJECT

 public:
  explicit TFileDialogAnswer(QString path);
  int Seen = 0;

 private:
  QString Path;
  QTimer Timer;
};

// A window over its own program, shown, with its first activation done.
struct TShownForm {
  TShownForm();
  ~TShownForm();
  std::unique_ptr<TProgram> Program;
  std::unique_ptr<TForm1> Form;

  QString Cell(int column, int row) const;
  void SetCell(int column, int row, const QString& text);  // through the grid's model
  // Several cells as "column,row=text", separated by ';'.
  void SetCells(const QString& cells);
};

}  // namespace necksim::testing
