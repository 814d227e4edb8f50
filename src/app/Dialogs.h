// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window's message boxes and file choosers, shared by the form and its views.

#include <QString>

class QWidget;

namespace necksim {

// A command's error: stop icon, one OK button, the program's title, the text as the core gave it.
void ShowCommandError(QWidget* parent, const QString& text);

// A notice that is no error: information icon, one OK button, the program's title.
void ShowInformation(QWidget* parent, const QString& text);

// A save-file chooser starting at `suggested`; empty when the user cancelled. A name typed
// without an extension gets the chosen filter's; when the final name exists, the user is asked
// whether to replace it (empty when not).
// `chosenFilter`, when given, receives the filter the user chose.
QString AskSavePath(QWidget* parent, const QString& suggested, const QString& filter,
                    QString* chosenFilter = nullptr);
// True when `path` does not exist or the user agreed to replace it.
bool ConfirmReplace(QWidget* parent, const QString& path);
// An open-file chooser for the window's JSON files; empty when the user cancelled.
QString AskOpenPath(QWidget* parent);
// `path` with the first extension of `filter` ("PNG (*.png)") appended when it has none.
QString WithFilterExtension(const QString& path, const QString& filter);
// The file that could not be written, and why (the system's error text; may be empty).
void ReportSaveFailure(QWidget* parent, const QString& path, const QString& reason = QString());

}  // namespace necksim
