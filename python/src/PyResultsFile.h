// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A study's results file written from Python as its points come: the compiled results writer
// of the study engine (study/ResultsWriter.h) onto the atomic writer of io, so that the table is
// byte for byte what `necksim --sweep ... --results FILE` writes for the same study, put in place
// only when closed (FILE keeps its previous contents until then), and the same metadata sidecar
// FILE-metadata.json beside it. Row batches come in point order, from the local pool or from a
// cluster's tasks alike.

#include <pybind11/pybind11.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "PyRowBatch.h"
#include "PySweep.h"
#include "io/AtomicFile.h"
#include "io/ResultsMetadata.h"
#include "study/ResultsWriter.h"

namespace necksim::python {

class TPyResultsFile {
 public:
  // Opens the table of `sweep`'s points at `path` (its format chosen by the ending, .csv or
  // .jsonl) and writes its header; `call` becomes the sidecar's command_line. ValueError for
  // another ending, OSError with the errno when the file cannot be made.
  TPyResultsFile(const TPySweep& sweep, const std::string& path,
                 std::optional<std::vector<std::string>> call);

  // Appends the rows of `batch`, which must follow on from the runs written so far, and flushes
  // them. OSError when the write fails (the table is then abandoned).
  void Write(const TPyRowBatch& batch);
  // Closes the table, with the "incomplete" line of a study that stopped after fewer than all
  // of its runs, puts it in place and writes the sidecar. OSError when either fails.
  void Close();
  // Drops the table: FILE keeps its previous contents.
  void Discard();

  std::int64_t Written() const { return WrittenRuns; }
  const std::string& Path() const { return File.Destination(); }

 private:
  [[noreturn]] void Raise(int error, const std::string& path);

  TAtomicFile File;
  std::unique_ptr<TResultsWriter> Writer;
  TResultsMetadata Metadata;
  const std::int64_t Runs;  // the study's
  std::int64_t WrittenRuns = 0;
  bool Open = false;  // neither closed nor failed
};

void AddResultsFileClass(py::module_& module);

}  // namespace necksim::python
