// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/BatchOutputs.h"

#include <filesystem>
#include <memory>
#include <ostream>
#include <stdexcept>

#include "io/AtomicFile.h"
#include "io/OutputPath.h"
#include "io/RunFileWriter.h"
#include "io/SeriesTable.h"
#include "io/StateWriter.h"
#include "io/StressStrain.h"
#include "simulation/Program.h"

namespace necksim {

namespace {
// Beside the charts' files when the program is in the rate mode.
constexpr const char* RateSensitivityCsv = "rate_sensitivity.csv";

// A study point's tables lead with its index, and with replicates the specimen's after it, as the
// results table has them, so that the points' files can be joined.
TTable WithPointColumns(TTable table, std::optional<std::int64_t> point,
                        std::optional<std::int64_t> specimen) {
  // Without a point the table goes back unchanged, even if a specimen is given; the files of a
  // single run therefore have neither column.
  if (!point) return table;
  // The first column's length stands for the whole table, so the columns added below are as long
  // as those already there; a table without columns counts as zero rows.
  const std::size_t rows = table.empty() ? 0 : table.front().Values.size();
  const auto constant = [rows](std::int64_t value) {
    return std::vector<std::optional<double>>(rows, static_cast<double>(value));
  };
  // Both insertions are made at the front, so the order of the two steps fixes the order of the
  // columns: the specimen goes in first and is then pushed to second place by the point.
  if (specimen)
    table.insert(table.begin(), TTableColumn{"specimen", "", true, constant(*specimen)});
  table.insert(table.begin(), TTableColumn{"point", "", true, constant(*point)});
  return table;
}

// Turns the error code of the path checks into an exception; zero is the code for success and
// passes silently.
void Check(int error, const std::string& path) {
  if (error != 0) throw std::invalid_argument(CannotWrite(path, error));
}

// Prints one line per failure and returns true only for an empty list, so a caller can combine the
// result directly with its own success flag.
bool Report(const std::vector<TWriteFailure>& failures, std::ostream& err) {
  for (const TWriteFailure& failure : failures)
    err << "necksim: " << CannotWrite(failure.Path, failure.Error) << '\n';
  return failures.empty();
}
}  // namespace

void CheckOutputFileOrThrow(const std::string& path) {
  Check(CheckOutputFile(path), path);
}

void CheckOutputDirectoryOrThrow(const std::string& directory,
                                 const std::vector<std::string>& names) {
  // Receives the path that the error belongs to, and the message names this path instead of the
  // directory argument.
  std::string failed;
  const int error = CheckOutputDirectory(directory, names, failed);
  Check(error, failed);
}

// Nothing is computed here: each entry pairs a file name with a callback that produces the content
// when the file is written. That is why CheckBatchOutputs can build the same list from a blank
// program just to learn the names.
std::vector<TOutputFile> ChartCsvFiles(const TProgram& program, std::optional<std::int64_t> point,
                                       std::optional<std::int64_t> specimen) {
  std::vector<TOutputFile> files;
  // The callback's reference binds to the chart inside the program, not to something local to the
  // loop, so it stays valid after the loop for as long as the program lives.
  for (const TChart& chart : program.Charts)
    files.push_back({std::string(chart.Style().Name) + ".csv",
                     [&chart](std::ostream& stream) { WriteChartCsv(chart, stream); }});
  files.push_back({"series.csv", [](std::ostream& stream) { WriteSeriesCsv(stream); }});
  // The point and specimen are captured by value because they are parameters that end with this
  // call, while the callback runs later; only the program is held by reference.
  files.push_back({"stress_strain.csv", [&program, point, specimen](std::ostream& stream) {
                     WriteTableCsv(WithPointColumns(StressStrainTable(program), point, specimen),
                                   stream);
                   }});
  // The mode is read when the list is built, not when the files are written.
  if (program.Mode == TMode::RateSeries)
    files.push_back(
        {RateSensitivityCsv, [&program, point, specimen](std::ostream& stream) {
           WriteTableCsv(WithPointColumns(RateSensitivityTable(program), point, specimen), stream);
         }});
  return files;
}

// The checks run in a fixed order and the first refusal ends them by its exception, so the user
// sees one problem at a time.
void CheckBatchOutputs(const TBatchOptions& options, bool canRender) {
  if (options.PngDirectory && !canRender)
    throw std::invalid_argument("--png is not available in this build (no window toolkit)");
  // A dash means the output stream, which has no path to check.
  if (options.JsonPath && *options.JsonPath != "-") CheckOutputFileOrThrow(*options.JsonPath);
  if (options.SaveRunPath) CheckOutputFileOrThrow(*options.SaveRunPath);
  if (options.CsvDirectory) {
    const auto blank = std::make_unique<TProgram>();  // the chart names, fixed by the styles
    std::vector<std::string> names;
    // Only the names are kept; the callbacks, which refer to the blank program, are dropped
    // without being called.
    for (const TOutputFile& file : ChartCsvFiles(*blank)) names.push_back(file.Name);
    names.push_back(RateSensitivityCsv);  // written in the rate mode, which may come later
    CheckOutputDirectoryOrThrow(*options.CsvDirectory, names);
  }
  if (options.PngDirectory) CheckOutputDirectoryOrThrow(*options.PngDirectory, PngFileNames);
}

bool WriteBatchOutputs(const TBatchOptions& options, const TProgram& program, std::ostream& out,
                       std::ostream& err, TPngRenderer renderer) {
  // Only ever goes from true to false: a failure is recorded here and the function carries on with
  // the next output.
  bool written = true;
  if (options.JsonPath) {
    const TProvenance provenance{CreatedNow(), options.Arguments};
    const auto write = [&](std::ostream& stream) { WriteStateJson(program, stream, provenance); };
    // This branch bypasses the temporary file and leaves the success flag alone.
    if (*options.JsonPath == "-") {
      write(out);
    } else if (const int error = WriteOutputFile(*options.JsonPath, write); error != 0) {
      // Report is given exactly one failure here and so returns false; the plain assignment cannot
      // turn an earlier failure back into success. The same holds for the run file below.
      written = Report({{*options.JsonPath, error}}, err);
    }
  }
  if (options.SaveRunPath) {
    const auto write = [&](std::ostream& stream) {
      WriteRunFile(program.Board, program.Mode, stream);
    };
    if (const int error = WriteOutputFile(*options.SaveRunPath, write); error != 0)
      written = Report({{*options.SaveRunPath, error}}, err);
  }
  // The write and its Report stand to the left of the && so that they run even when an earlier
  // output has failed. With the operands swapped, a failed JSON file would short-circuit the
  // expression and the CSV files would never be attempted.
  if (options.CsvDirectory)
    written =
        Report(WriteDirectoryFiles(*options.CsvDirectory, ChartCsvFiles(program)), err) && written;
  if (options.PngDirectory) {
    std::vector<TRenderedImage> images;
    // The renderer fills the images and returns a message, which is empty on success; with a
    // message no PNG file is written at all.
    if (const std::string problem = renderer(program, images); !problem.empty()) {
      err << "necksim: " << problem << '\n';
      written = false;
    } else {
      std::vector<TOutputFile> files;
      // Each callback refers to an image inside the vector, so the vector must neither change nor
      // go away until WriteDirectoryFiles has returned.
      for (const TRenderedImage& image : images)
        files.push_back({image.Name, [&image](std::ostream& stream) { stream << image.Png; }});
      written = Report(WriteDirectoryFiles(*options.PngDirectory, files), err) && written;
    }
  }
  return written;
}

}  // namespace necksim
