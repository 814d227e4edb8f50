// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/TextMeasures.h"

#include <QCoreApplication>
#include <QPaintDevice>
#include <memory>
#include <vector>

namespace necksim {

namespace {
// Texts kept for one font: the progress texts of a 4·10^5-cycle run. Past that the set starts
// anew (a longer run's texts do not come back before they would be forgotten anyway).
constexpr qsizetype MaxTexts = 4096;

std::uint64_t ReuseCount = 0;
}  // namespace

TTextMeasures& TTextMeasures::Of(const QFont& font, const QPaintDevice& device) {
  // The window paints its pictures in one font: the list stays a few entries long. Its fonts are
  // given up with the application.
  static std::vector<std::unique_ptr<TTextMeasures>>& sets =
      []() -> std::vector<std::unique_ptr<TTextMeasures>>& {
    static std::vector<std::unique_ptr<TTextMeasures>> all;
    qAddPostRoutine([] { all.clear(); });
    return all;
  }();
  const int dpiX = device.logicalDpiX(), dpiY = device.logicalDpiY();
  for (const auto& set : sets)
    if (set->DpiX == dpiX && set->DpiY == dpiY && set->Font == font) return *set;
  sets.push_back(std::unique_ptr<TTextMeasures>(new TTextMeasures(font, dpiX, dpiY)));
  return *sets.back();
}

TTextMeasures::TTextMeasures(const QFont& font, int dpiX, int dpiY)
    : Font(font), DpiX(dpiX), DpiY(dpiY), FontMetrics(font) {}

std::uint64_t TTextMeasures::Reuses() {
  return ReuseCount;
}

TTextMeasures::TMeasure& TTextMeasures::Entry(const QString& text) {
  if (const auto found = Measures.find(text); found != Measures.end()) return *found;
  if (Measures.size() >= MaxTexts) Measures.clear();
  return *Measures.insert(text, {FontMetrics.horizontalAdvance(text), QRect(), false});
}

int TTextMeasures::Advance(const QString& text) {
  const qsizetype before = Measures.size();
  const int advance = Entry(text).Advance;
  if (Measures.size() == before) ++ReuseCount;
  return advance;
}

QRect TTextMeasures::Ink(const QString& text) {
  TMeasure& measure = Entry(text);
  if (!measure.InkKnown) {
    measure.Ink = FontMetrics.boundingRect(text);
    measure.InkKnown = true;
  }
  return measure.Ink;
}

}  // namespace necksim
