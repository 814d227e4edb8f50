// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What every chart series shows, in words, with the exact quantities and units of its x and y:
// the charts carry no series titles a reader could use, and a CSV file of points means nothing
// without this. --csv writes it as series.csv beside Chart1.csv .. Chart4.csv.

#include <ostream>
#include <string_view>
#include <vector>

namespace necksim {

struct TSeriesMeaning {
  std::string_view Chart;  // "Chart1" .. "Chart4"
  int Series;              // the 0-based index of ChartN.csv's `series` column
  std::string_view Name;
  std::string_view XQuantity, XUnit, YQuantity, YUnit;  // "" for a dimensionless quantity
};

// Every series of the four charts, chart by chart in index order.
const std::vector<TSeriesMeaning>& SeriesMeanings();

// RFC 4180 (CRLF line ends, fields quoted where needed), UTF-8 without a byte order mark; header
// chart,series,name,x_quantity,x_unit,y_quantity,y_unit.
void WriteSeriesCsv(std::ostream& out);

}  // namespace necksim
