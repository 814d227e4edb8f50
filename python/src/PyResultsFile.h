// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A study's results file written from Python as its runs come, through the study library's
// partial results table (study/PartialResults.h): FILE.partial holds the rows so far, written
// by the compiled results writer as they come, so that the table is byte for byte what `necksim
// --sweep ... --results FILE` writes for the same study; FILE is put in place when the study is
// closed (until then it keeps its previous contents), with the same metadata sidecar
// FILE-metadata.json beside it. A study stopped by any means resumes from the partial table.
// Row batches come in order, from the local pool or from a cluster's tasks alike.

#include <pybind11/pybind11.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "PyRowBatch.h"
#include "PySweep.h"
#include "io/ResultsMetadata.h"
#include "study/PartialResults.h"

namespace necksim::python {

class TPyResultsFile {
 public:
  // Opens the table of `sweep`'s runs at `path` (its format chosen by the ending, .csv or
  // .jsonl): a new partial table, or with `resume` the one beside `path` taken up (its complete
  // runs kept; a new one where there is none). `call` becomes the sidecar's command_line.
  // ValueError for another ending, or for a resume of another study's partial table (nothing is
  // changed then); OSError with the errno when a file cannot be made.
  TPyResultsFile(const TPySweep& sweep, const std::string& path,
                 std::optional<std::vector<std::string>> call, bool resume);

  // Appends the rows of `batch` from its run `start` on, which must follow on from the runs in
  // the table so far. OSError when the write fails (the table is then abandoned; the partial
  // table keeps what was written).
  void Write(const TPyRowBatch& batch, std::int64_t start);
  // Puts FILE in place, with the "incomplete" line of a study that stopped after fewer than all
  // of its runs (the partial table then stays, for a resume), and writes the sidecar. OSError
  // when either fails.
  void Close();

  std::int64_t Written() const { return Partial.Done(); }
  std::int64_t Kept() const { return Partial.Kept(); }
  std::int64_t KeptFailed() const { return Partial.KeptFailed(); }
  const std::string& Path() const { return Table; }

 private:
  [[noreturn]] void Raise();

  std::string Table;
  TPartialResults Partial;
  TResultsMetadata Metadata;
  bool Open = false;  // neither closed nor failed
};

void AddResultsFileClass(py::module_& module);

}  // namespace necksim::python
