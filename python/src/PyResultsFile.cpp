// SPDX-License-Identifier: GPL-3.0-or-later
#include "PyResultsFile.h"

#include <pybind11/stl.h>

#include <cerrno>

#include "io/StateWriter.h"
#include "study/StudyMetadata.h"

namespace necksim::python {

TPyResultsFile::TPyResultsFile(const TPySweep& sweep, const std::string& path,
                               std::optional<std::vector<std::string>> call)
    : File(path), Runs(sweep.Runs()) {
  const std::optional<TResultsFormat> format = ResultsFormatOf(path);
  if (!format) throw py::value_error("a results file ends in .csv or .jsonl, not " + path);
  Metadata = StudyMetadata(sweep.DesignOf(), sweep.ScriptOf(), {}, sweep.SweepId(),
                           {path, *format, sweep.Columns(), std::move(call)});
  {
    py::gil_scoped_release release;
    if (File.Open()) {
      Writer = MakeResultsWriter(*format, Metadata.Columns, File.Stream());
      Writer->Header();
      File.Stream().flush();
      // A failed stream is closed here, which records its errno.
      if (!File.Stream()) File.Finish();
    }
  }
  if (!Writer || File.Error() != 0 || !File.Stream()) {
    File.Discard();
    Raise(File.Error() != 0 ? File.Error() : EIO, path);
  }
  Open = true;
}

void TPyResultsFile::Raise(int error, const std::string& path) {
  errno = error;
  PyErr_SetFromErrnoWithFilename(PyExc_OSError, path.c_str());
  throw py::error_already_set();
}

void TPyResultsFile::Write(const TPyRowBatch& batch) {
  if (!Open) throw py::value_error("the results file " + Path() + " is closed");
  if (batch.First != WrittenRuns)
    throw py::value_error("rows of run " + std::to_string(batch.First) + " where run " +
                          std::to_string(WrittenRuns) + " is next");
  bool good = true;
  {
    py::gil_scoped_release release;
    for (const TRunRows& run : batch.Runs)
      for (const TResultRow& row : run.Rows) Writer->Row(row);
    File.Stream().flush();
    good = static_cast<bool>(File.Stream());
    // A failed stream is closed here, which records its errno.
    if (!good) File.Finish();
  }
  if (!good) {
    Open = false;
    File.Discard();
    Raise(File.Error() != 0 ? File.Error() : EIO, Path());
  }
  WrittenRuns += batch.Count();
}

void TPyResultsFile::Close() {
  if (!Open) return;
  Open = false;
  int error = 0;
  std::string problem;
  {
    py::gil_scoped_release release;
    // In runs, as the batch interface counts them with replicates.
    if (WrittenRuns < Runs) Writer->Incomplete(WrittenRuns, Runs);
    Writer->Finish();
    if (!File.Commit()) {
      error = File.Error() != 0 ? File.Error() : EIO;
      File.Discard();
    } else if (HasMetadataSidecar(Path())) {
      // The sidecar describes the table as written (an incomplete one too), as of now.
      Metadata.Created = CreatedNow();
      problem = WriteStudyMetadata(Path(), Metadata);
    }
  }
  if (error != 0) Raise(error, Path());
  if (!problem.empty()) {
    PyErr_SetString(PyExc_OSError, problem.c_str());
    throw py::error_already_set();
  }
}

void TPyResultsFile::Discard() {
  Open = false;
  File.Discard();
}

void AddResultsFileClass(py::module_& module) {
  py::class_<TPyResultsFile>(module, "ResultsFile")
      .def(py::init<const TPySweep&, const std::string&, std::optional<std::vector<std::string>>>(),
           py::arg("sweep"), py::arg("path"), py::arg("call") = py::none())
      .def("write", &TPyResultsFile::Write, py::arg("batch"))
      .def("close", &TPyResultsFile::Close)
      .def("discard", &TPyResultsFile::Discard)
      .def_property_readonly("written", &TPyResultsFile::Written)
      .def_property_readonly("path", &TPyResultsFile::Path);
}

}  // namespace necksim::python
