// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A view of a recorded picture (the specimen picture or the notice board). It keeps its own canvas
// and paints only the operations recorded since its last sync, because the notice board receives
// a text every 100 cycles of a run that may last a million cycles; of those, a text that a later
// one of them paints over entirely is left out (the canvas is the same). Until the first operation
// the view paints nothing and the window's background shows through; the canvas starts white. The
// canvas has the screen's pixel ratio, so that texts are as sharp as the window's own; the
// operations are the same, in the picture's pixels.

#include <QImage>
#include <QWidget>
#include <cstddef>
#include <cstdint>

#include "display/Picture.h"

namespace necksim {

class TPictureView : public QWidget {
  Q_OBJECT

 public:
  TPictureView(const TPicture& picture, QWidget* parent);

  // Paints the operations not yet painted onto the canvas; true when there were any, or when the
  // picture was cleared since (the canvas then starts anew). The widget itself is not repainted:
  // the caller decides between update() and an immediate repaint().
  bool Sync();
  std::size_t PaintedCount() const { return Painted; }
  // For tests: how many texts the syncs left out because a later text painted over them.
  std::size_t LeftOutCount() const { return LeftOut; }
  const QImage& Canvas() const { return Image; }

  // What the user sees, background included, as PNG or any format Qt writes by the file ending.
  // Written atomically (see SaveFile.h); false with `reason` when it could not be.
  bool SaveImage(const QString& path, QString* reason = nullptr);
  // The context menu also offers the About box and the guide (the notice board's).
  void OfferHelp() { HelpOffered = true; }

 signals:
  void AboutRequested();
  void GuideRequested();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  const TPicture& Picture;
  QImage Image;
  std::size_t Painted = 0;
  std::size_t LeftOut = 0;
  std::uint64_t PaintedClears;  // the picture's clear count the canvas belongs to
  bool HelpOffered = false;
};

}  // namespace necksim
