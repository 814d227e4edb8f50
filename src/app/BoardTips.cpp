// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/BoardTips.h"

#include <string>

#include "display/BoardCells.h"
#include "platform/TextConversion.h"

namespace necksim {

// Builds the texts shown for a value cell from its entry in the cell table, looked up by position;
// a position without an entry gives an empty string. CellErrorNote adds its separator hint only
// after trying the conversion again with the other separator.
QString BoardTip(int column, int row) {
  const TBoardCell* cell = FindBoardCell(TCellAddress{column, row});
  if (cell == nullptr) return {};
  QString tip = QString::fromUtf8(cell->Tip.data(), static_cast<qsizetype>(cell->Tip.size()));
  if (!cell->RangeRu.empty())
    tip += QStringLiteral("; ") +
           QString::fromUtf8(cell->RangeRu.data(), static_cast<qsizetype>(cell->RangeRu.size()));
  return tip;
}

namespace {
QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// True when `text` reads as a real with `separator` (and so failed for the other one only).
bool ReadsWith(std::string_view text, char separator) {
  try {
    // The value is thrown away: only whether the conversion throws matters here.
    TextToReal(text, separator);
    return true;
  } catch (...) {
    return false;
  }
}
}  // namespace

QString CellErrorNote(int column, int row, std::string_view text, char separator) {
  const TBoardCell* cell = FindBoardCell(TCellAddress{column, row});
  if (cell == nullptr) return {};
  QString note = QStringLiteral("Ошибка в ячейке «%1» (%2), столбец %3, строка %4.")
                     .arg(FromUtf8(cell->Caption), FromUtf8(cell->Name))
                     .arg(column)
                     .arg(row);
  const char other = separator == ',' ? '.' : ',';
  // With ',' expected, "1.5" holds a point and reads with it, so the note ends by showing "1,5".
  // Text without a point is not tried again, and text that fails with the point too gets no hint.
  if (cell->Reader == TCellReader::Double && text.find(other) != std::string_view::npos &&
      ReadsWith(text, other)) {
    std::string mended(text);
    for (char& c : mended)
      if (c == other) c = separator;
    note += separator == ','
                ? QStringLiteral("\nДробная часть отделяется запятой: %1").arg(FromUtf8(mended))
                : QStringLiteral("\nДробная часть отделяется точкой: %1").arg(FromUtf8(mended));
  }
  return note;
}

}  // namespace necksim
