// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What every chart series shows, in words, with the exact quantities and units of its x and y:
// the charts carry no series titles a reader could use, and a CSV file of points means nothing
// without this. --csv writes it as series.csv beside Chart1.csv .. Chart4.csv; the rows are the
// charts' tables (display/ChartTables.h), chart by chart in index order.

#include <ostream>
#include <string>

#include "display/ChartStyle.h"

namespace necksim {

// RFC 4180 (CRLF line ends, fields quoted where needed), UTF-8 without a byte order mark; header
// chart,series,name,x_quantity,x_unit,y_quantity,y_unit.
void WriteSeriesCsv(std::ostream& out);

// One series' words as series.csv has them after its chart and index:
// name,x_quantity,x_unit,y_quantity,y_unit, each field quoted where needed.
std::string SeriesCsvFields(const TChartSeries& series);

}  // namespace necksim
