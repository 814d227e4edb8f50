// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include "app/BoardGrid.h"
#include "app/BoardModel.h"

namespace necksim::testing {

// Drives the real window in tests with nobody at the screen. TModalCatcher and TFileDialogAnswer
// poll on a 20 ms timer, which keeps firing in the nested event loop of an open dialog or menu, so
// the call that opened it can return. Create them before the command that blocks. TShownForm reads
// and writes cells through the grid's model.
TModalCatcher::TModalCatcher(QMessageBox::StandardButton answer) : Answer(answer) {
  connect(&Timer, &QTimer::timeout, this, &TModalCatcher::Poll);
  Timer.start(20);
}

void TModalCatcher::Poll() {
  if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
    QStringList texts;
    for (const QAction* action : menu->actions()) texts << action->text();
    Menus.push_back(texts);
    menu->close();
    return;
  }
  auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
  // A box not yet on screen is left for a later tick.
  if (box == nullptr || !box->isVisible()) return;
  QStringList texts;
  for (const QAbstractButton* button : box->buttons()) texts << button->text().remove('&');
  Boxes.push_back({box->windowTitle(), box->text(), box->icon(), box->standardButtons(), texts});
  // A catcher set to No that meets a box offering only OK clicks OK; a box with neither button is
  // rejected, so it still closes.
  QAbstractButton* button =
      box->button(box->standardButtons().testFlag(Answer) ? Answer : QMessageBox::Ok);
  if (button != nullptr)
    button->click();
  else
    box->reject();
}

TFileDialogAnswer::TFileDialogAnswer(QString path) : Path(std::move(path)) {
  connect(&Timer, &QTimer::timeout, this, [this] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr || !dialog->isVisible()) return;
    // selectFile leaves the name field alone while it has the focus (as it has when the chooser
    // opens): the folder is chosen, the name typed into the field.
    const QFileInfo file(Path);
    dialog->setDirectory(file.absolutePath());
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (name == nullptr) return;
    name->setText(file.fileName());
    // Counts attempts: a dialog that stays open after accept is filled in and counted again at the
    // next tick.
    ++Seen;
    static_cast<QDialog*>(dialog)->accept();  // QFileDialog's own accept, public here
  });
  Timer.start(20);
}

TShownForm::TShownForm() : Program(std::make_unique<TProgram>()) {
  Form = std::make_unique<TForm1>(*Program);
  Form->show();
  QTRY_VERIFY(Program->Activated);
}

// Form is declared after Program, so it is destroyed first, while the program it refers to still
// exists.
TShownForm::~TShownForm() = default;

QString TShownForm::Cell(int column, int row) const {
  const TBoardModel* model = Form->StringGrid1()->Model();
  return model->data(model->index(row, column), Qt::DisplayRole).toString();
}

void TShownForm::SetCell(int column, int row, const QString& text) {
  TBoardModel* model = Form->StringGrid1()->Model();
  QVERIFY(model->setData(model->index(row, column), text, Qt::EditRole));
}

void TShownForm::SetCells(const QString& cells) {
  // "1,3=a=b" puts "a=b" into column 1, row 3, since the parts after the first '=' are joined
  // again. A ';' cannot be part of a text.
  for (const QString& cell : cells.split(';', Qt::SkipEmptyParts)) {
    const QStringList parts = cell.split('=');
    const QStringList address = parts[0].split(',');
    SetCell(address[0].toInt(), address[1].toInt(), parts.mid(1).join('='));
  }
}

}  // namespace necksim::testing
