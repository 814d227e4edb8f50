// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/FileProblem.h"

#include <QRegularExpression>
#include <array>

namespace necksim {

namespace {
struct TTranslation {
  const char* English;  // a whole-problem pattern
  const char* Russian;  // with \1, \2 ... for the captured parts
};

// The reader's top-level problems; the field-by-field ones keep their English detail (it
// quotes the field names, which are English in the file too).
constexpr std::array<TTranslation, 8> Translations{{
    {R"(not valid JSON \(parse error at line (\d+), column (\d+): (.*)\))",
     R"(это не JSON (ошибка разбора в строке \1, столбце \2: \3))"},
    {R"(not valid JSON \((.*)\))", R"(это не JSON (\1))"},
    {R"(no such file)", R"(такого файла нет)"},
    {R"(not a regular file)", R"(это не обычный файл)"},
    {R"(cannot be read)", R"(файл не читается)"},
    {R"(a run file is at most 1 MiB \(this one has (\d+) bytes\))",
     R"(файл расчёта должен быть не больше 1 МиБ (в этом \1 байт))"},
    {R"(no "format" field \(expected "necksim-run/1" or "necksim-state/1"\))",
     R"(нет поля "format" (ожидается "necksim-run/1" или "necksim-state/1"))"},
    {R"(unknown format (.*) \(expected "necksim-run/1" or "necksim-state/1"\))",
     R"(неизвестный формат \1 (ожидается "necksim-run/1" или "necksim-state/1"))"},
}};

QString Translated(const QString& problem) {
  for (const TTranslation& t : Translations) {
    const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QString::fromUtf8(t.English)));
    const QRegularExpressionMatch match = pattern.match(problem);
    if (!match.hasMatch()) continue;
    QString russian = QString::fromUtf8(t.Russian);
    for (int group = pattern.captureCount(); group >= 1; --group)
      russian.replace(QStringLiteral("\\%1").arg(group), match.captured(group));
    return russian;
  }
  return problem;
}
}  // namespace

QString WindowFileProblem(const std::string& message) {
  const QString text = QString::fromStdString(message);
  // "'NAME': problem", the name up to the first "': " (a problem may quote names of its own).
  static const QRegularExpression shape(QStringLiteral("^'(.*?)': (.*)$"),
                                        QRegularExpression::DotMatchesEverythingOption);
  const QRegularExpressionMatch match = shape.match(text);
  if (!match.hasMatch()) return text;
  return QStringLiteral("Файл «%1» не загружен: %2")
      .arg(match.captured(1), Translated(match.captured(2)));
}

}  // namespace necksim
