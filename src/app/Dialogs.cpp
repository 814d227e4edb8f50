// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Dialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QRegularExpression>

#include "app/Look.h"

namespace necksim {

// Modal message boxes and file choosers, each blocking until the user answers. The save path runs
// through three steps: AskSavePath takes the typed name, WithFilterExtension completes it, and
// ConfirmReplace checks that completed name, so the order matters. Cancelling and refusing to
// replace both come back as an empty string, and callers need only one test.
void ShowCommandError(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::Critical, QString::fromLatin1(ApplicationTitle), text,
                  QMessageBox::Ok, parent);
  // Without this Qt guesses the format, and a message quoting file content that looks like markup
  // would be rendered as rich text.
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

void ShowInformation(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::Information, QString::fromLatin1(ApplicationTitle), text,
                  QMessageBox::Ok, parent);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

QString AskSavePath(QWidget* parent, const QString& suggested, const QString& filter,
                    QString* chosenFilter) {
  QString chosen;
  // The chooser's own replace question would be asked for the name as typed, before the
  // extension is appended ("ru_chart3" while "ru_chart3.csv" is what gets written): the
  // question is asked here instead, for the final name.
  const QString path = QFileDialog::getSaveFileName(parent, QString(), suggested, filter, &chosen,
                                                    QFileDialog::DontConfirmOverwrite);
  if (path.isEmpty()) return path;
  // With no filter reported, the first entry stands in: "PNG (*.png);;PDF (*.pdf)" yields "PNG
  // (*.png)".
  if (chosen.isEmpty()) chosen = filter.section(QStringLiteral(";;"), 0, 0);
  if (chosenFilter) *chosenFilter = chosen;
  const QString final = WithFilterExtension(path, chosen);
  return ConfirmReplace(parent, final) ? final : QString();
}

bool ConfirmReplace(QWidget* parent, const QString& path) {
  const QFileInfo file(path);
  if (!file.exists()) return true;
  // No is the default button, so pressing Enter by reflex keeps the existing file.
  const auto answer = QMessageBox::question(
      parent, QString::fromLatin1(ApplicationTitle),
      QStringLiteral("Файл %1 уже существует. Заменить его?").arg(file.fileName()),
      QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
  return answer == QMessageBox::Yes;
}

QString AskOpenPath(QWidget* parent) {
  return QFileDialog::getOpenFileName(parent, QString(), QString(),
                                      QStringLiteral("JSON (*.json);;* (*)"));
}

QString WithFilterExtension(const QString& path, const QString& filter) {
  // Any suffix counts, even one foreign to the filter: "run.v2" stays as it is, while "ru_chart3"
  // with "CSV (*.csv)" becomes "ru_chart3.csv".
  if (!QFileInfo(path).suffix().isEmpty()) return path;
  const QRegularExpression pattern(QStringLiteral("\\*\\.([A-Za-z0-9]+)"));
  const QRegularExpressionMatch match = pattern.match(filter);
  // A filter such as "* (*)" names no extension, so the path is returned unchanged.
  return match.hasMatch() ? path + QLatin1Char('.') + match.captured(1) : path;
}

void ReportSaveFailure(QWidget* parent, const QString& path, const QString& reason) {
  QString text = QStringLiteral("Не удалось записать файл %1").arg(path);
  if (!reason.isEmpty()) text += QStringLiteral("\n") + reason;
  QMessageBox box(QMessageBox::Critical, QString::fromLatin1(ApplicationTitle), text,
                  QMessageBox::Ok, parent);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

}  // namespace necksim
