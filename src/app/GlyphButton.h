// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A push button with its glyph above the caption, centred together, the caption wrapped on words.
// It paints the glyph and caption itself so that they show the same under every widget style
// (some styles hide icons on push buttons). Enter presses a focused button, as Space does.

#include <QIcon>
#include <QPushButton>

namespace necksim {

class TGlyphButton : public QPushButton {
  Q_OBJECT

 public:
  TGlyphButton(const QIcon& glyph, const QString& caption, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace necksim
