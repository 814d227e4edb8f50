// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Dialogs.h"

#include <QFileDialog>
#include <QMessageBox>

#include "app/Look.h"

namespace necksim {

void ShowCommandError(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::Critical, QString::fromLatin1(ApplicationTitle), text,
                  QMessageBox::Ok, parent);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

void ShowInformation(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::Information, QString::fromLatin1(ApplicationTitle), text,
                  QMessageBox::Ok, parent);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

QString AskSavePath(QWidget* parent, const QString& suggested, const QString& filter) {
  return QFileDialog::getSaveFileName(parent, QString(), suggested, filter);
}

void ReportSaveFailure(QWidget* parent, const QString& path) {
  QMessageBox box(QMessageBox::Critical, QString::fromLatin1(ApplicationTitle),
                  QStringLiteral("Не удалось записать файл %1").arg(path), QMessageBox::Ok, parent);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

}  // namespace necksim
