// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ChartText.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

namespace necksim {

namespace {
// Keeps a chart text's size hints and drawn pixels from one replot to the next. draw() describes
// the drawing it is asked for, has DrawPixels make a new picture when that differs from the kept
// one, and then copies the picture or falls back to the library's own draw. CopiesExactly decides
// first whether a picture may be used at all; when it refuses, the kept picture stays as it is for
// later screen replots. The switch and the counter here are shared by all texts.
bool CopyingOn = true;
std::uint64_t CopyCount = 0;

bool Whole(qreal value) {
  return std::floor(value) == value;
}
}  // namespace

void TChartText::SetCopying(bool copy) {
  CopyingOn = copy;
}

bool TChartText::Copying() {
  return CopyingOn;
}

bool CopiesExactly(const QCPPainter& painter) {
  const QPaintDevice* device = painter.device();
  const QTransform transform = painter.deviceTransform();
  // The order matters: the device must be known to be a pixmap before it is cast to one. The
  // transform may be the identity or a plain shift, so dx = 12 passes, while dx = 12.5 is refused
  // because the glyphs would fall between the picture's pixels.
  return CopyingOn && device != nullptr && device->devType() == QInternal::Pixmap &&
         static_cast<const QPixmap*>(device)->hasAlphaChannel() &&
         device->devicePixelRatioF() == 1 && painter.modes() == QCPPainter::PainterModes() &&
         transform.type() <= QTransform::TxTranslate && Whole(transform.dx()) &&
         Whole(transform.dy()) && painter.opacity() == 1 &&
         painter.compositionMode() == QPainter::CompositionMode_SourceOver;
}

QRect InkOf(const QImage& image) {
  const int width = image.width(), height = image.height();
  // The bounds start inside out, so the first row with ink sets all four; `right` still at -1 at
  // the end means there was none.
  int left = width, right = -1, top = height, bottom = -1;
  for (int y = 0; y < height; ++y) {
    // Rows are read as 32-bit pixels and compared with 0. That fits the premultiplied format the
    // pictures have, where a fully transparent pixel has no colour left either.
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    const auto* end = line + width;
    const auto* first = std::find_if(line, end, [](QRgb pixel) { return pixel != 0; });
    if (first == end) continue;
    // Searches backwards and stops short of `first`, already known to be ink. base() points one
    // past the pixel found: with ink at 3 and 7 it gives 8, hence the - 1 below; with ink at 3
    // alone it gives 4.
    const auto* last =
        std::find_if(std::make_reverse_iterator(end), std::make_reverse_iterator(first + 1),
                     [](QRgb pixel) { return pixel != 0; })
            .base();
    left = std::min(left, static_cast<int>(first - line));
    right = std::max(right, static_cast<int>(last - line) - 1);
    top = std::min(top, y), bottom = y;
  }
  return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

std::uint64_t TChartText::Copies() {
  return CopyCount;
}

QSize TChartText::minimumOuterSizeHint() const {
  return Hint(Minimum, [this] { return QCPTextElement::minimumOuterSizeHint(); });
}

QSize TChartText::maximumOuterSizeHint() const {
  return Hint(Maximum, [this] { return QCPTextElement::maximumOuterSizeHint(); });
}

// Each size hint is a text layout (several lines for Chart1's foot), and every replot's layout
// asks for it several times: measured once for the font, text, flags, margins and the screen's
// resolution.
template <typename TMeasure>
QSize TChartText::Hint(THint& hint, TMeasure measure) const {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const qreal dpi = screen != nullptr ? screen->logicalDotsPerInchY() : 0;
  if (!hint.Valid || hint.Font != font() || hint.Text != text() || hint.Flags != textFlags() ||
      hint.Margins != margins() || hint.Dpi != dpi)
    hint = {font(), text(), textFlags(), margins(), dpi, measure(), true};
  return hint.Size;
}

bool TChartText::TDrawn::SameDrawing(const TDrawn& other) const {
  // Compares what goes into a drawing, not the results kept with it. A fresh TDrawn is not valid,
  // so it matches nothing and the first draw makes a picture.
  return Valid && other.Valid && Text == other.Text && Flags == other.Flags && Font == other.Font &&
         Color == other.Color && Rect == other.Rect && Device == other.Device &&
         Clipped == other.Clipped && Clip == other.Clip && Hints == other.Hints &&
         DpiX == other.DpiX && DpiY == other.DpiY;
}

TChartText::TDrawn TChartText::Describe(const QCPPainter& painter) const {
  TDrawn drawn;
  if (!CopiesExactly(painter)) return drawn;
  const QPaintDevice* device = painter.device();
  drawn.Text = mText;
  drawn.Flags = mTextFlags;
  drawn.Font = mainFont();
  drawn.Color = mainTextColor();
  drawn.Rect = mRect;
  drawn.Device = painter.deviceTransform();
  drawn.Clipped = painter.hasClipping();
  if (drawn.Clipped) drawn.Clip = painter.clipRegion();
  drawn.Hints = painter.renderHints();
  drawn.DpiX = device->logicalDpiX();
  drawn.DpiY = device->logicalDpiY();
  drawn.Valid = true;
  return drawn;
}

// Draws the text as the library does, into a transparent picture with room around the
// rectangle, and keeps its ink. It can be copied only when the ink lies inside the rectangle and
// the rectangle outside every axis rectangle.
void TChartText::DrawPixels(TDrawn& drawn) const {
  const QRect rect = drawn.Device.mapRect(drawn.Rect);
  // The extra line height on each side lets ink that leaves the rectangle show up in the picture,
  // where the test below can find it.
  const int room = QFontMetrics(drawn.Font).height();
  const QRect area = rect.adjusted(-room, -room, room, room);
  // The shift is applied after the device transform. For a rectangle at 40, 10 and a room of 12,
  // the area starts at 28, -2 and the rectangle lies at 12, 12 in the picture.
  const TTextPicture picture = DrawTextPicture(
      area.size(), drawn.Hints, drawn.Device * QTransform::fromTranslate(-area.left(), -area.top()),
      drawn.Clipped ? &drawn.Clip : nullptr, drawn.Font, drawn.Color,
      [&drawn](QCPPainter& painter) {
        painter.drawText(drawn.Rect, drawn.Flags, drawn.Text, &drawn.Bounding);
      });
  const QImage& image = picture.Image;
  const QRect& ink = picture.Ink;
  drawn.Copyable = image.logicalDpiX() == drawn.DpiX && image.logicalDpiY() == drawn.DpiY;
  for (const QCPAxisRect* axes : mParentPlot->axisRects())
    if (axes->rect().intersects(drawn.Rect)) drawn.Copyable = false;
  if (!ink.isEmpty() && !rect.translated(-area.topLeft()).contains(ink)) drawn.Copyable = false;
  drawn.Pixels = image.copy(ink);
  // Kept in device pixels, so draw() takes off the shift its painter adds again: 140 with dx = 100
  // is passed as 40.
  drawn.At = area.topLeft() + ink.topLeft();
}

void TChartText::draw(QCPPainter* painter) {
  TDrawn now = Describe(*painter);
  if (!now.Valid) {
    QCPTextElement::draw(painter);
    return;
  }
  // A picture found unfit for copying is kept too, so an unchanged text is not drawn into a new
  // one at each replot.
  if (!Drawn.SameDrawing(now)) {
    DrawPixels(now);
    Drawn = std::move(now);
  }
  if (!Drawn.Copyable) {
    QCPTextElement::draw(painter);
    return;
  }
  // The library's draw sets this member while drawing the text; a copy skips that, so the
  // rectangle reported for the picture takes its place.
  mTextBoundingRect = Drawn.Bounding;
  ++CopyCount;
  if (Drawn.Pixels.isNull()) return;  // nothing to see (blanks)
  // The device transform moves by whole pixels: the picture lands on the pixels it was drawn for.
  painter->drawImage(QPointF(Drawn.At.x() - Drawn.Device.dx(), Drawn.At.y() - Drawn.Device.dy()),
                     Drawn.Pixels);
}

}  // namespace necksim
