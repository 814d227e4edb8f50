// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A chart's title or foot text: a text element of the plotting library that measures its size
// once and draws its pixels once (one of the few places that know the library, with
// ChartView*.cpp and ChartTickLabels.cpp).
//
// Every replot lays the plot out, asking each text for its size several times (a text layout
// each), and draws every text anew (a text layout and the glyphs): for Chart1's three foot lines
// and the long foot texts of the other charts, a fifth of a replot. Their texts never change. So
// a size is measured once for its font, text, flags and margins; and the text is drawn once into
// a picture of its own, which later replots copy into the plot's paint buffer. That is exact:
// the buffer is transparent where the text lies when it is drawn (the element's rectangle is a
// row of its own in the plot's layout, and what the buffer holds before the text, the grid and
// the axis rectangle's background, lies in the axis rectangle), and a picture drawn the same way
// at a whole number of pixels aside holds the same pixels, which copy over transparent ones
// unchanged. A text whose ink leaves its rectangle, or a drawing that is not plain (exports,
// vectors, another pixel ratio, a transform or opacity), is drawn as the library draws it.

#include <qcustomplot.h>

#include <QImage>
#include <QMargins>
#include <QRegion>
#include <QTransform>
#include <cstdint>

namespace necksim {

class TChartText final : public QCPTextElement {
 public:
  using QCPTextElement::QCPTextElement;

  // For tests: with false, every draw is the library's own (also of the axis titles, see
  // ChartAxisTitle.h); and how many draws were copies.
  static void SetCopying(bool copy);
  static bool Copying();
  static std::uint64_t Copies();

 protected:
  QSize minimumOuterSizeHint() const override;
  QSize maximumOuterSizeHint() const override;
  void draw(QCPPainter* painter) override;

 private:
  struct THint {
    QFont Font;
    QString Text;
    int Flags = 0;
    QMargins Margins;
    qreal Dpi = 0;
    QSize Size;
    bool Valid = false;
  };
  template <typename TMeasure>
  QSize Hint(THint& hint, TMeasure measure) const;

  // What a draw depends on, and the pixels it gave.
  struct TDrawn {
    QString Text;
    int Flags = 0;
    QFont Font;
    QColor Color;
    QRect Rect;
    QTransform Device;
    QRegion Clip;
    bool Clipped = false;
    QPainter::RenderHints Hints;
    int DpiX = 0, DpiY = 0;
    bool Valid = false;

    QImage Pixels;   // the text's ink, in device pixels
    QPoint At;       // where Pixels lie, device pixels
    QRect Bounding;  // the bounding rectangle the text reported
    bool Copyable = false;

    bool SameDrawing(const TDrawn& other) const;
  };
  TDrawn Describe(const QCPPainter& painter) const;
  void DrawPixels(TDrawn& drawn) const;

  mutable THint Minimum, Maximum;
  TDrawn Drawn;
};

// Whether a picture drawn as `painter` would draw copies exactly into its device: copying is on,
// and the painter draws a screen replot into the plot's paint buffer (a pixmap with an alpha
// channel at a pixel ratio of 1), moved by whole pixels, at full opacity, blending over.
bool CopiesExactly(const QCPPainter& painter);
// The smallest rectangle holding every pixel of `image` that is not fully transparent (empty when
// there is none).
QRect InkOf(const QImage& image);

// A text drawn into a transparent picture of `size` (device pixels) as `draw(painter)` draws it,
// the painter set up as the library's was: only `hints`, then `transform`, `clip` (if any), the
// font and a pen of `color`. Returns the whole picture (its resolution and edges matter to the
// caller) and its ink.
struct TTextPicture {
  QImage Image;
  QRect Ink;
};
template <typename TDraw>
TTextPicture DrawTextPicture(QSize size, QPainter::RenderHints hints, const QTransform& transform,
                             const QRegion* clip, const QFont& font, const QColor& color,
                             TDraw draw) {
  TTextPicture picture{QImage(size, QImage::Format_ARGB32_Premultiplied), QRect()};
  picture.Image.fill(Qt::transparent);
  {
    QCPPainter painter(&picture.Image);
    painter.setRenderHints(QPainter::RenderHints::fromInt(~0), false);
    painter.setRenderHints(hints, true);
    painter.setTransform(transform);
    if (clip != nullptr) painter.setClipRegion(*clip);
    painter.setFont(font);
    painter.setPen(QPen(color));
    draw(painter);
  }
  picture.Ink = InkOf(picture.Image);
  return picture;
}

}  // namespace necksim
