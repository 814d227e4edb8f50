// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/GlyphButton.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace necksim {

namespace {
// Lets the style draw an empty bevel, then paints the button's icon and wrapped caption over it as
// one centred block, reading text, pressed, enabled and focus state afresh at each paint.
constexpr int GlyphSize = 18;  // pixels
constexpr int Spacing = 4;     // between glyph and caption, pixels
constexpr int Margin = 4;      // caption to the button's sides, pixels
}  // namespace

TGlyphButton::TGlyphButton(const QIcon& glyph, const QString& caption, QWidget* parent)
    : QPushButton(glyph, caption, parent) {
  setIconSize(QSize(GlyphSize, GlyphSize));
  setAutoDefault(true);
}

void TGlyphButton::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  // With text and icon taken out of the option, the ones painted below are the only ones.
  option.text.clear();
  option.icon = QIcon();
  painter.drawControl(QStyle::CE_PushButtonBevel, option);

  // Measuring and drawing share these flags and the same width, so the caption wraps as it was
  // measured.
  const int flags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap | Qt::TextShowMnemonic;
  const QRect area = rect().adjusted(Margin, 0, -Margin, 0);
  const QRect textBounds = fontMetrics().boundingRect(area, flags, text());
  // With a 15-pixel caption the block is 18 + 4 + 15 = 37 pixels; in a button 60 high the glyph
  // starts at (60 - 37) / 2 = 11 and the caption at 33.
  const int blockHeight = GlyphSize + Spacing + textBounds.height();
  int top = (height() - blockHeight) / 2;
  if (isDown()) ++top;  // the pressed look shifts the face down by a pixel
  const int left = (width() - GlyphSize) / 2 + (isDown() ? 1 : 0);

  const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
  painter.drawPixmap(left, top, icon().pixmap(iconSize(), devicePixelRatioF(), mode));
  const QRect textArea(area.left() + (isDown() ? 1 : 0), top + GlyphSize + Spacing, area.width(),
                       textBounds.height());
  painter.setPen(
      palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
  painter.drawText(textArea, flags, text());

  if (hasFocus()) {
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.rect = rect().adjusted(3, 3, -3, -3);
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
  }
}

}  // namespace necksim
