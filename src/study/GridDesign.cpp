// SPDX-License-Identifier: GPL-3.0-or-later
#include "study/GridDesign.h"

#include <cmath>
#include <stdexcept>

#include "io/JsonWriter.h"

namespace necksim {

// Turns swept parameters into the full product of their axes. The TGridDesign constructor checks
// the axes and fixes the point count; PointTexts then splits a point number into one index per
// axis and asks each axis for its text, which a range axis computes through RangeValue on each
// call. AddToHash walks those same axis texts.
double RangeValue(double from, double to, std::int64_t count, bool log, std::int64_t i) {
  // Returning `to` itself keeps rounding out of the last value, and with count = 1 it avoids
  // dividing by last = 0.
  if (i + 1 >= count) return to;
  const double step = static_cast<double>(i);
  const double last = static_cast<double>(count - 1);
  // From 1 to 100 with count = 3, i = 1 gives 1 * 100^(1/2) = 10.
  if (log) return from * std::pow(to / from, step / last);
  return from + (to - from) * step / last;
}

TGridAxis::TGridAxis(const TBoardCell& cell, std::vector<std::string> list)
    : Parameter(&cell), List(std::move(list)), Count(static_cast<std::int64_t>(List.size())) {}

TGridAxis::TGridAxis(const TBoardCell& cell, double from, double to, std::int64_t count, bool log,
                     char separator)
    : Parameter(&cell), From(from), To(to), Count(count), Log(log), Separator(separator) {}

std::string TGridAxis::Text(std::int64_t index) const {
  if (!List.empty()) return List[static_cast<std::size_t>(index)];
  const double value = RangeValue(From, To, Count, Log, index);
  if (Parameter->Reader == TCellReader::Integer)
    return std::to_string(static_cast<std::int64_t>(value));
  std::string text = ShortestDouble(value);
  for (char& c : text)
    if (c == '.') c = Separator;
  return text;
}

TGridDesign::TGridDesign(std::vector<TGridAxis> axes) : AxisList(std::move(axes)) {
  for (std::size_t i = 0; i < AxisList.size(); ++i) {
    const TBoardCell* cell = &AxisList[i].Cell();
    // Cells are compared by address, not by name.
    for (const TBoardCell* earlier : Cells)
      if (earlier == cell)
        throw std::invalid_argument("--sweep: " + std::string(cell->Name) + " is swept twice");
    const std::int64_t size = AxisList[i].Size();
    if (size < 1)
      throw std::invalid_argument("--sweep: " + std::string(cell->Name) + " has no values");
    // Dividing the limit instead of multiplying Points keeps the check itself from overflowing;
    // size is at least 1 here.
    if (Points > MaxStudyPoints / size)
      throw std::invalid_argument("--sweep: the grid has more than " +
                                  std::to_string(MaxStudyPoints) + " points");
    Points *= size;
    Cells.push_back(cell);
  }
}

std::vector<std::string> TGridDesign::PointTexts(std::int64_t point) const {
  std::vector<std::string> texts(AxisList.size());
  // With sizes 2 and 3, point 4 gives the last axis 4 % 3 = 1 and the first 4 / 3 = 1.
  for (std::size_t i = AxisList.size(); i-- > 0;) {
    const std::int64_t size = AxisList[i].Size();
    texts[i] = AxisList[i].Text(point % size);
    point /= size;
  }
  return texts;
}

void TGridDesign::AddToHash(TScriptHash& hash) const {
  for (const TGridAxis& axis : AxisList) {
    hash.Add("sweep");
    hash.Add(axis.Cell().Name);
    // The size tells where one axis's texts end.
    hash.Add(std::to_string(axis.Size()));
    for (std::int64_t i = 0; i < axis.Size(); ++i) hash.Add(axis.Text(i));
  }
}

}  // namespace necksim
