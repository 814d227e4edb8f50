// SPDX-License-Identifier: GPL-3.0-or-later
#include "io/SeriesTable.h"

#include "display/ChartTables.h"
#include "io/ResultsTable.h"

namespace necksim {

// Quotes each field of a series by itself through CsvField, so a comma in a meaning cannot split
// it; WriteSeriesCsv puts the chart's name and the series' index, counted from 0 in each chart,
// before the result.
std::string SeriesCsvFields(const TChartSeries& series) {
  return CsvField(series.Meaning) + ',' + CsvField(series.XQuantity) + ',' +
         CsvField(series.XUnit) + ',' + CsvField(series.YQuantity) + ',' + CsvField(series.YUnit);
}

void WriteSeriesCsv(std::ostream& out) {
  out << "chart,series,name,x_quantity,x_unit,y_quantity,y_unit\r\n";
  for (const TChartStyle& chart : ChartStyles())
    for (std::size_t index = 0; index < chart.Series.size(); ++index)
      out << chart.Name << ',' << index << ',' << SeriesCsvFields(chart.Series[index]) << "\r\n";
}

}  // namespace necksim
