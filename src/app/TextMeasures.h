// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The advances and ink bounds of texts in one font on one kind of surface, measured once for the
// program. Each measure is a text layout (shaping, mostly): about 4.5 µs for the twenty
// characters of a progress text. The notice board receives the same progress texts ("исполнено
// 100 циклов", …) in every run of the same length, a hundred of them at the end of a 10^4-cycle
// run, and a sync measures every text it paints or leaves out; from the second run on, they are
// looked up. The figures are QFontMetrics' own, so what is drawn is the same.

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QRect>
#include <QString>
#include <cstdint>

class QPaintDevice;

namespace necksim {

class TTextMeasures {
 public:
  // The measures of `font` (a painter's font, bound to its device) on `device`: one set for each
  // font and resolution, kept for the program.
  static TTextMeasures& Of(const QFont& font, const QPaintDevice& device);

  const QFontMetrics& Metrics() const { return FontMetrics; }
  // QFontMetrics::horizontalAdvance and QFontMetrics::boundingRect of `text`.
  int Advance(const QString& text);
  QRect Ink(const QString& text);

  // For tests: how many advances were looked up instead of laid out.
  static std::uint64_t Reuses();

 private:
  TTextMeasures(const QFont& font, int dpiX, int dpiY);

  struct TMeasure {
    int Advance = 0;
    QRect Ink;
    bool InkKnown = false;
  };
  TMeasure& Entry(const QString& text);

  QFont Font;
  int DpiX, DpiY;
  QFontMetrics FontMetrics;
  QHash<QString, TMeasure> Measures;
};

}  // namespace necksim
