// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The title of a chart's left axis ("Сопротивление деформации, кГ", …), drawn once into a
// picture of its own and copied at later replots (ChartAxisTitle.cpp; one of the few places
// that know the plotting library, with ChartView*.cpp, ChartText.cpp and ChartTickLabels.cpp).
//
// The library measures the title at every layout and draws it, turned a quarter, at every
// replot: two text layouts and the turned glyphs, a tenth of a replot. The axis painter
// (ChartTickLabels.cpp) has the library draw everything else of the axis and then asks this
// class for the title: it is placed as the library places it, left of the tick labels, and
// drawn as the library draws it; once the picture exists it is copied there instead, wherever
// the paint buffer is still transparent under its ink (see ChartText.h for why a copy there is
// exact): the band left of the tick labels and within the axis rectangle's height, where nothing
// is drawn before the title; a title longer than the axis rectangle is high reaches above or
// below it, and is copied when the buffer's pixels under its ink are all transparent.

#include <qcustomplot.h>

#include <QImage>

namespace necksim {

class TAxisTitle {
 public:
  // What the library places the title by: the axis rectangle and offset, the title and its
  // look, and how far from the axis the ticks and their labels reach (pixels).
  struct TPlace {
    QRect AxisRect;
    int Offset = 0;
    QString Text;
    QFont Font;
    QColor Color;
    int Padding = 0;
    int TickRoom = 0;
  };

  // The height the library adds to a left axis' size for the title (without its padding).
  int Height(const QFont& font, const QString& text);
  // Draws the title of a left axis with outside tick labels as the library does, and returns
  // the title's selection box as the library sets it.
  QRect Draw(QCPPainter& painter, const TPlace& place);

  // For tests: how many draws were copies, and how many of them reached beyond the band beside
  // the axis rectangle (the buffer's pixels looked at).
  static std::uint64_t Copies();
  static std::uint64_t CopiesBeyondBand();

 private:
  struct TMeasure {
    QFont Font;
    QString Text;
    int DpiX = 0, DpiY = 0;
    QRect Bounds;
    bool Valid = false;
  };
  // The kept picture and what it was drawn with.
  struct TPicture {
    QString Text;
    QFont Font;
    QColor Color;
    int Length = 0, Thickness = 0;  // the text box: the axis rectangle's height, the title's
    QPainter::RenderHints Hints;
    int DpiX = 0, DpiY = 0;
    QImage Pixels;
    QRect Ink;  // where Pixels lie, device pixels from the point the title turns about
    bool Copyable = false;
    bool Valid = false;
  };
  void DrawPicture(TPicture& picture) const;

  TMeasure SizeMeasure, DrawMeasure;
  TPicture Picture;
};

}  // namespace necksim
