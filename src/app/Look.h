// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The fonts and colours the window draws with. The design fonts ("MS Sans Serif" 8 pt for the
// window and the pictures, "Arial" 8 pt for the charts) are not on Linux: Liberation Sans stands in
// for both. The window font is set 10 pixels high (an 11-pixel line, as the design font's) so
// that every fixed text fits its box: Label1's full caption in 110 pixels, the board's titles
// in their 125- and 70-pixel columns and the stop messages on the 154-pixel notice board. The
// charts' texts keep Arial's 8 pt, an 11-pixel em.

#include <QColor>
#include <QFont>

#include "display/Color.h"

namespace necksim {

inline constexpr char ApplicationTitle[] = "necksim";  // the message boxes' caption

QFont WindowFont();  // the controls, the labels and the two pictures
QFont ChartFont();   // foot texts, axis titles and tick labels

inline QColor ToQColor(TColor color) {
  return QColor::fromRgb(static_cast<QRgb>(color));
}

}  // namespace necksim
