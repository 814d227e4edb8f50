// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/StatisticsJob.h"

#include <algorithm>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <variant>

#include "cli/ExitStatus.h"
#include "cli/ResultsFile.h"
#include "cli/SweepMetadata.h"
#include "io/OutputPath.h"
#include "study/ResultsReader.h"

namespace necksim {

namespace {
// The highest specimen of the rows, none for tables without replicates.
std::optional<std::int64_t> Replicates(const TResultsTable& results) {
  const std::optional<std::size_t> column = ColumnIndex(results.Columns, "specimen");
  // No column gives nullopt, which differs from the 0 returned when the column exists but no row
  // holds an integer in it.
  if (!column) return std::nullopt;
  std::int64_t highest = 0;
  // Cells of another type are skipped. Specimens 1, 3 and 2 give 3: this is the highest number
  // seen, not a count of distinct ones.
  for (const TResultRow& row : results.Rows)
    if (const auto* specimen = std::get_if<std::int64_t>(&row[*column]))
      highest = std::max(highest, *specimen);
  return highest;
}
}  // namespace

int StatisticsFiles(const std::string& output, const std::vector<std::string>& inputs,
                    std::ostream& err) {
  const std::optional<TResultsFormat> format = ResultsFormatOf(output);
  TStatisticsOptions options;
  options.Seed = StatisticsSeed;
  TResultsTable statistics;
  std::optional<std::int64_t> replicates;
  // Whatever can refuse the job runs in this block, before the output is opened, so a refusal
  // leaves an existing table untouched. Only std::invalid_argument is turned into a usage error;
  // other exceptions pass to the caller.
  try {
    if (!format)
      throw std::invalid_argument("'" + output +
                                  "': the statistics table's name must end in .csv or .jsonl");
    const TResultsTable results = ReadResultsTables(inputs);
    replicates = Replicates(results);
    statistics = ResultStatistics(results, options);
    // The test is on the computed statistics, so input without any resulting row is refused
    // instead of producing an empty table.
    if (statistics.Rows.empty()) throw std::invalid_argument("the tables hold no rows");
  } catch (const std::invalid_argument& refusal) {
    err << "necksim: --statistics: " << refusal.what() << '\n';
    return ExitUsageError;
  }
  TResultsFile file(output);
  // The format can be dereferenced here because a missing one has already returned through the
  // catch. CSV names its columns once in a header, while each JSON row is given the column names
  // itself.
  if (*format == TResultsFormat::Csv) {
    WriteResultsCsvHeader(statistics.Columns, file.Stream());
    for (const TResultRow& row : statistics.Rows) WriteResultsCsvRow(row, file.Stream());
  } else {
    for (const TResultRow& row : statistics.Rows)
      WriteResultsJsonRow(statistics.Columns, row, file.Stream());
  }
  // Write errors aren't checked row by row; they stay in the stream's state and show up here.
  // Publish runs only if the writes succeeded.
  if (!file.Good() || !file.Publish()) {
    err << "necksim: " << CannotWrite(output, file.Error()) << '\n';
    return ExitStatus({.OutputFailed = true});
  }
  // The sidecar is written after the table is in place. If it fails, the status reports failed
  // output although the new table is already there.
  if (HasMetadataSidecar(output))
    if (const std::string problem =
            WriteStatisticsMetadata(output, inputs, statistics, options, replicates);
        !problem.empty()) {
      err << "necksim: " << problem << '\n';
      return ExitStatus({.OutputFailed = true});
    }
  return ExitSuccess;
}

}  // namespace necksim
