// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ChartAxisTitle.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <algorithm>
#include <limits>

#include "app/ChartText.h"

namespace necksim {

namespace {
// The title's bounds as the library measures them, for a font on a device of that resolution;
// a text layout when font, text or resolution moved.
template <typename TMeasureOf>
QRect Measured(auto& measure, const QFont& font, const QString& text, int dpiX, int dpiY,
               TMeasureOf measureOf) {
  if (!measure.Valid || measure.Font != font || measure.Text != text || measure.DpiX != dpiX ||
      measure.DpiY != dpiY)
    measure = {font, text, dpiX, dpiY, measureOf(), true};
  return measure.Bounds;
}

std::uint64_t CopyCount = 0, BeyondCount = 0;  // see TAxisTitle::Copies

// Whether every pixel of `pixmap` in `area` (inside it) is fully transparent. A copy of the area
// only: the pixmap may be a paint buffer with its painter active.
bool Transparent(const QPixmap& pixmap, const QRect& area) {
  return pixmap.rect().contains(area) &&
         InkOf(pixmap.copy(area).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied))
             .isEmpty();
}
}  // namespace

std::uint64_t TAxisTitle::Copies() {
  return CopyCount;
}

std::uint64_t TAxisTitle::CopiesBeyondBand() {
  return BeyondCount;
}

int TAxisTitle::Height(const QFont& font, const QString& text) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const int dpi = screen != nullptr ? qRound(screen->logicalDotsPerInchY() * 1000) : 0;
  return Measured(SizeMeasure, font, text, dpi, dpi,
                  [&] {
                    return QFontMetrics(font).boundingRect(
                        0, 0, 0, 0, Qt::TextDontClip | Qt::AlignHCenter | Qt::AlignVCenter, text);
                  })
      .height();
}

QRect TAxisTitle::Draw(QCPPainter& painter, const TPlace& place) {
  const QPoint origin = place.AxisRect.bottomLeft() + QPoint(-place.Offset, 0);
  const int margin = place.TickRoom + place.Padding;
  painter.setFont(place.Font);
  painter.setPen(QPen(place.Color));
  const QPaintDevice* device = painter.device();
  const int dpiX = device != nullptr ? device->logicalDpiX() : 0;
  const int dpiY = device != nullptr ? device->logicalDpiY() : 0;
  const QRect bounds = Measured(DrawMeasure, place.Font, place.Text, dpiX, dpiY, [&] {
    return painter.fontMetrics().boundingRect(0, 0, 0, 0, Qt::TextDontClip, place.Text);
  });
  const QPoint turn(origin.x() - margin - bounds.height(), origin.y());
  const QRect selection(QPoint(turn.x(), place.AxisRect.top()),
                        QPoint(origin.x() - margin, place.AxisRect.bottom()));

  if (CopiesExactly(painter) && painter.hasClipping() && painter.clipRegion().rectCount() == 1) {
    TPicture wanted;
    wanted.Text = place.Text, wanted.Font = place.Font, wanted.Color = place.Color;
    wanted.Length = place.AxisRect.height(), wanted.Thickness = bounds.height();
    wanted.Hints = painter.renderHints(), wanted.DpiX = dpiX, wanted.DpiY = dpiY;
    if (!Picture.Valid || Picture.Text != wanted.Text || Picture.Font != wanted.Font ||
        Picture.Color != wanted.Color || Picture.Length != wanted.Length ||
        Picture.Thickness != wanted.Thickness || Picture.Hints != wanted.Hints ||
        Picture.DpiX != wanted.DpiX || Picture.DpiY != wanted.DpiY) {
      Picture = wanted;
      DrawPicture(Picture);
    }
    // Only where the buffer is still transparent and unclipped under the ink: left of the tick
    // labels beside the axis rectangle nothing is drawn before the title; a longer title reaches
    // above or below it, where the bottom axis' labels (drawn first) may lie, and the buffer's
    // pixels there are looked at.
    const QTransform transform = painter.deviceTransform();
    const QPoint shift(static_cast<int>(transform.dx()), static_cast<int>(transform.dy()));
    const QRect band(QPoint(std::numeric_limits<int>::min() / 2, place.AxisRect.top()),
                     QPoint(origin.x() - place.TickRoom - 1, place.AxisRect.bottom()));
    const QRect ink = Picture.Ink.translated(turn + shift);
    const QRect clip = painter.clipRegion().boundingRect().translated(shift);
    const QRect free = band.translated(shift) & clip;
    const bool beside = Picture.Pixels.isNull() || free.contains(ink);
    if (Picture.Copyable && (beside || (clip.contains(ink) &&
                                        Transparent(*static_cast<const QPixmap*>(device), ink)))) {
      ++CopyCount;
      if (!beside) ++BeyondCount;
      if (!Picture.Pixels.isNull()) painter.drawImage(ink.topLeft() - shift, Picture.Pixels);
      return selection;
    }
  }
  // As the library draws it.
  const QTransform kept = painter.transform();
  painter.translate(turn);
  painter.rotate(-90);
  painter.drawText(0, 0, place.AxisRect.height(), bounds.height(),
                   Qt::TextDontClip | Qt::AlignCenter, place.Text);
  painter.setTransform(kept);
  return selection;
}

// Draws the title as the library does, about the point it turns about, into a transparent
// picture with room around its box, and keeps its ink.
void TAxisTitle::DrawPicture(TPicture& picture) const {
  const QFontMetrics metrics(picture.Font);
  const int room = metrics.height();
  // A title longer than its box (the axis rectangle's height) spills out at both ends.
  const int spill =
      std::max(0, metrics.horizontalAdvance(picture.Text) - picture.Length) / 2 + room;
  const QRect area(-room, -picture.Length - spill, picture.Thickness + 2 * room,
                   picture.Length + 2 * spill);
  QTransform turned;  // as the painter's translate and rotate build it
  turned.translate(-area.left(), -area.top());
  turned.rotate(-90);
  const TTextPicture drawn =
      DrawTextPicture(area.size(), picture.Hints, turned, nullptr, picture.Font, picture.Color,
                      [&picture](QCPPainter& painter) {
                        painter.drawText(0, 0, picture.Length, picture.Thickness,
                                         Qt::TextDontClip | Qt::AlignCenter, picture.Text);
                      });
  const QImage& image = drawn.Image;
  const QRect& ink = drawn.Ink;
  picture.Pixels = image.copy(ink);
  picture.Ink = ink.translated(area.topLeft());
  // Ink on the picture's edge may have been cut there: then the title is drawn each time.
  const bool whole = ink.isEmpty() || image.rect().adjusted(1, 1, -1, -1).contains(ink);
  picture.Copyable =
      whole && image.logicalDpiX() == picture.DpiX && image.logicalDpiY() == picture.DpiY;
  picture.Valid = true;
}

}  // namespace necksim
