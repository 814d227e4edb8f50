// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MeasuredCurve.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace necksim {

namespace {
// Reads a comma-separated table of elongations and loads into an overlay holding one curve. The
// whole file is taken into memory and split into lines, the header fixes which columns are used,
// and each later line yields one point. The first problem met ends the reading through `fail`, so
// a partly read curve is not returned. The points are sorted at the end, whatever order the file
// has.
constexpr double NewtonsPerKg = 9.80665;          // exactly, by definition of the kilogram-force
constexpr qint64 MaxFileSize = 16 * 1024 * 1024;  // a measured curve is some thousand lines

// A header or value field: surrounding blanks and one pair of double quotes removed.
QString Field(QString text) {
  // Trimming comes first, so quotes with blanks around them are still found; blanks inside the
  // quotes stay.
  text = text.trimmed();
  if (text.size() >= 2 && text.startsWith('"') && text.endsWith('"'))
    text = text.mid(1, text.size() - 2);
  return text;
}
}  // namespace

std::optional<TOverlay> ReadMeasuredCurve(const QString& path, QString& problem) {
  const QString name = QFileInfo(path).fileName();
  // Sets the caller's message and gives the empty result in one step; `problem` is left untouched
  // on success.
  const auto fail = [&](const QString& what) {
    problem = QStringLiteral("Файл «%1» не загружен: %2").arg(name, what);
    return std::nullopt;
  };
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return fail(QStringLiteral("файл не читается"));
  // Checked before readAll, so that an oversized file is not loaded into memory.
  if (file.size() > MaxFileSize)
    return fail(QStringLiteral("файл больше 16 МиБ, это не кривая нагружения"));
  const QString text = QString::fromUtf8(file.readAll());
  const QStringList lines = text.split(QLatin1Char('\n'));

  int headerLine = -1;
  for (int i = 0; i < lines.size() && headerLine < 0; ++i)
    if (!lines[i].trimmed().isEmpty()) headerLine = i;
  if (headerLine < 0) return fail(QStringLiteral("файл пуст"));
  QStringList columns;
  for (const QString& column : lines[headerLine].split(QLatin1Char(','))) columns << Field(column);
  // Names must match exactly, case included; indexOf gives -1 for a column that is absent.
  const qsizetype elongation = columns.indexOf(QStringLiteral("Elongation"));
  const qsizetype kg = columns.indexOf(QStringLiteral("Load_kG"));
  const qsizetype newtons = columns.indexOf(QStringLiteral("Load_N"));
  if (kg >= 0 && newtons >= 0)
    return fail(QStringLiteral("столбцы Load_kG и Load_N вместе: нужен один из них"));
  if (elongation < 0 || (kg < 0 && newtons < 0)) {
    // A load column in another unit, such as Load_lbf, is named in the message, but only when
    // Elongation is present; otherwise the general message lists the columns found.
    for (const QString& column : columns)
      if (column.startsWith(QLatin1String("Load_")) && elongation >= 0)
        return fail(QStringLiteral("неизвестная единица нагрузки в столбце «%1» (нужен Load_kG "
                                   "или Load_N)")
                        .arg(column));
    return fail(QStringLiteral("нужны столбцы Elongation и Load_kG (или Load_N); в файле: %1")
                    .arg(columns.join(QStringLiteral(", "))));
  }
  // Exactly one of the two indices is non-negative here.
  const qsizetype load = kg >= 0 ? kg : newtons;

  TOverlay curve;
  curve.Chart = "Chart3";
  curve.Kind = TOverlay::TKind::Measured;
  curve.Label = name.toStdString();
  TOverlayCurve points;
  points.Series = 1;  // compared with the first repeat's load curve
  for (qsizetype i = headerLine + 1; i < lines.size(); ++i) {
    if (lines[i].trimmed().isEmpty()) continue;
    const QStringList fields = lines[i].split(QLatin1Char(','));
    // Blank lines are skipped but still counted, so i + 1 is the line number an editor shows.
    const QString where = QStringLiteral("строка %1: ").arg(i + 1);
    // Equal counts also keep both column indices within `fields`.
    if (fields.size() != columns.size())
      return fail(
          where +
          QStringLiteral("%1 полей, в заголовке %2").arg(fields.size()).arg(columns.size()));
    bool okX = false, okY = false;
    const QString x = Field(fields[elongation]), y = Field(fields[load]);
    const double e = x.toDouble(&okX);
    double value = y.toDouble(&okY);
    if (!okX || !std::isfinite(e)) return fail(where + QStringLiteral("«%1» не число").arg(x));
    if (!okY || !std::isfinite(value)) return fail(where + QStringLiteral("«%1» не число").arg(y));
    if (e < 0) return fail(where + QStringLiteral("отрицательное удлинение %1").arg(x));
    // The curve holds kG: a Load_N value of 980.665 becomes 100.
    if (load == newtons) value /= NewtonsPerKg;
    points.Points.push_back({ElongationToLoadChartX(e), value});
  }
  if (points.Points.empty()) return fail(QStringLiteral("в файле нет ни одной точки"));
  // Drawn and compared in x order; measurements at one elongation keep the file's order.
  std::stable_sort(points.Points.begin(), points.Points.end(),
                   [](TPoint a, TPoint b) { return a.X < b.X; });
  curve.Curves.push_back(std::move(points));
  return curve;
}

}  // namespace necksim
