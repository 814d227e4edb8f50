// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Look.h"

namespace necksim {

// Builds the two fonts with a sans-serif hint for substitution, sized in pixels so that screen DPI
// leaves them alone.
QFont WindowFont() {
  QFont font(QStringLiteral("Liberation Sans"));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(10);
  return font;
}

QFont ChartFont() {
  QFont font(QStringLiteral("Liberation Sans"));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(11);
  return font;
}

}  // namespace necksim
