// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QObject>

namespace necksim::testing {

// The window as it opens: where every control is, what lies on top where they overlap, captions,
// glyphs, fonts that fit, and the window's size.
class TLayoutTest : public QObject {
  Q_OBJECT

 private slots:
  void ControlsHaveTheirGeometry();
  void LaterControlsLieOnTop();
  void CaptionsAreTheSystemTexts();
  void GlyphsShowUnderEveryStyle();
  void FixedTextsFitTheirBoxes();
  void SmallScreenGivesTheSmallClientWithScrollBars();
};

}  // namespace necksim::testing
