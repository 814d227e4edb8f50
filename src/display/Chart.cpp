// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/Chart.h"

#include <string>

#include "platform/CommandError.h"

namespace necksim {

// Keeps only the style's address, so the style must outlive the chart. The series count is fixed
// here.
TChart::TChart(const TChartStyle& style) : StyleRef(&style), SeriesList(style.Series.size()) {}

TSeries& TChart::Series(int index) {
  if (index < 0 || index >= SeriesCount())
    throw TCommandError(FormatMessage(Messages::IndexOutOfBounds, std::to_string(index)));
  return SeriesList[static_cast<std::size_t>(index)];
}

const TSeries& TChart::Series(int index) const {
  // Shares the range check above; the non-const overload only selects an element, so nothing is
  // modified.
  return const_cast<TChart*>(this)->Series(index);
}

std::uint64_t TChart::Revision() const {
  std::uint64_t sum = 0;
  for (const TSeries& series : SeriesList) sum += series.Revision();
  return sum;
}

}  // namespace necksim
