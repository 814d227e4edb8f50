// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A chart: a fixed set of series addressed by 0-based index, with its fixed style (its table in
// display/ChartTables.h).

#include <cstdint>
#include <vector>

#include "display/ChartSeries.h"
#include "display/Series.h"

namespace necksim {

class TChart {
 public:
  explicit TChart(const TChartStyle& style);

  // The series at `index`; an index the chart does not have throws
  // "List index out of bounds (<index>)".
  TSeries& Series(int index);
  const TSeries& Series(int index) const;
  int SeriesCount() const { return static_cast<int>(SeriesList.size()); }
  const TChartStyle& Style() const { return *StyleRef; }

  void ClearSeries(int index) { Series(index).Clear(); }
  void AddPoint(int index, double x, double y) { Series(index).AddPoint(x, y); }

  // Sum of the series' revisions: moves on whenever any series changed.
  std::uint64_t Revision() const;

 private:
  const TChartStyle* StyleRef;
  std::vector<TSeries> SeriesList;
};

}  // namespace necksim
