// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/StatisticsJob.h"

#include <ostream>
#include <stdexcept>

#include "cli/ExitStatus.h"
#include "cli/ResultsFile.h"
#include "io/OutputPath.h"
#include "study/ResultsReader.h"

namespace necksim {

int StatisticsFiles(const std::string& output, const std::vector<std::string>& inputs,
                    std::ostream& err) {
  const std::optional<TResultsFormat> format = ResultsFormatOf(output);
  TResultsTable statistics;
  try {
    if (!format)
      throw std::invalid_argument("'" + output +
                                  "': the statistics table's name must end in .csv or .jsonl");
    TStatisticsOptions options;
    options.Seed = StatisticsSeed;
    statistics = ResultStatistics(ReadResultsTables(inputs), options);
    if (statistics.Rows.empty()) throw std::invalid_argument("the tables hold no rows");
  } catch (const std::invalid_argument& refusal) {
    err << "necksim: --statistics: " << refusal.what() << '\n';
    return ExitUsageError;
  }
  TResultsFile file(output);
  if (*format == TResultsFormat::Csv) {
    WriteResultsCsvHeader(statistics.Columns, file.Stream());
    for (const TResultRow& row : statistics.Rows) WriteResultsCsvRow(row, file.Stream());
  } else {
    for (const TResultRow& row : statistics.Rows)
      WriteResultsJsonRow(statistics.Columns, row, file.Stream());
  }
  if (!file.Good() || !file.Publish()) {
    err << "necksim: " << CannotWrite(output, file.Error()) << '\n';
    return ExitStatus({.OutputFailed = true});
  }
  return ExitSuccess;
}

}  // namespace necksim
