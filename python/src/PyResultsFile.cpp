// SPDX-License-Identifier: GPL-3.0-or-later
#include "PyResultsFile.h"

#include <pybind11/stl.h>

#include <cerrno>

#include "Version.h"
#include "io/StateWriter.h"
#include "study/StudyMetadata.h"

namespace necksim::python {

namespace {
// Chooses the format by the path's ending and raises ValueError for an ending that ResultsFormatOf
// doesn't know.
TResultsFormat FormatOf(const std::string& path) {
  const std::optional<TResultsFormat> format = ResultsFormatOf(path);
  if (!format) throw py::value_error("a results file ends in .csv or .jsonl, not " + path);
  return *format;
}

// Gathers what marks a partial table as this study's. FormatOf throws from here, in the
// constructor's initialiser list, so a wrong ending is refused before a file is opened.
TStudyIdentity IdentityOf(const TPySweep& sweep, const std::string& path) {
  return MakeStudyIdentity(sweep.DesignOf(), sweep.ScriptOf(), sweep.SweepId(), NECKSIM_VERSION, {},
                           sweep.ReplicateCount(), FormatOf(path), sweep.Columns());
}
}  // namespace

TPyResultsFile::TPyResultsFile(const TPySweep& sweep, const std::string& path,
                               std::optional<std::vector<std::string>> call, bool resume)
    : Table(path), Partial(path, IdentityOf(sweep, path)) {
  Metadata = StudyMetadata(
      sweep.DesignOf(), sweep.ScriptOf(), {}, sweep.SweepId(),
      {path, FormatOf(path), sweep.Columns(), std::move(call), sweep.ReplicateCount()});
  bool opened = false;
  // Failures are carried out of the block below as text, because Python errors may only be set
  // once the interpreter lock is held again.
  std::string refused, busy;
  {
    py::gil_scoped_release release;
    try {
      opened =
          Partial.Open(resume ? TPartialResults::TStart::Resume : TPartialResults::TStart::Fresh);
    } catch (const TPartialBusy& error) {
      busy = error.what();
    } catch (const TPartialMismatch& error) {
      refused = error.what();
    }
  }
  if (!busy.empty()) {
    PyErr_SetString(PyExc_BlockingIOError, busy.c_str());
    throw py::error_already_set();
  }
  if (!refused.empty()) throw py::value_error("cannot resume: " + refused);
  // Neither text set but nothing opened: a file operation failed, and Partial holds its errno and
  // path.
  if (!opened) Raise();
  Open = true;
}

// Needs the interpreter lock. EIO stands in when no error number was kept, since an errno of 0
// would give the OSError no cause.
void TPyResultsFile::Raise() {
  errno = Partial.Error() != 0 ? Partial.Error() : EIO;
  PyErr_SetFromErrnoWithFilename(PyExc_OSError, Partial.ProblemPath().c_str());
  throw py::error_already_set();
}

void TPyResultsFile::Write(const TPyRowBatch& batch, std::int64_t start) {
  if (!Open) throw py::value_error("the results file " + Table + " is closed");
  // The first run to append must be the next one due. With 10 runs done and a batch of 5 from run
  // 8, only start 2 passes and runs 10 to 14 are added. A start equal to the count is allowed and
  // appends nothing.
  if (start < 0 || start > batch.Count() || batch.First + start != Partial.Done())
    throw py::value_error("rows of run " + std::to_string(batch.First + start) + " where run " +
                          std::to_string(Partial.Done()) + " is next");
  bool good = true;
  {
    py::gil_scoped_release release;
    // Stops at the first run that fails, so no later run is written after a gap.
    for (std::int64_t k = start; k < batch.Count() && good; ++k)
      good = Partial.Append(batch.Runs[static_cast<std::size_t>(k)].Rows);
  }
  if (!good) {
    // From here on Write refuses and Close does nothing, so a table whose write failed is never
    // put in place by this object.
    Open = false;
    Raise();
  }
}

// A second call returns at once, as does one after a failed write.
void TPyResultsFile::Close() {
  if (!Open) return;
  // Cleared before the work, so a Close that fails is not tried again by the next call.
  Open = false;
  bool good = false;
  std::string problem;
  {
    py::gil_scoped_release release;
    good = Partial.Finish();
    // The sidecar describes the table as written (an incomplete one too), as of now.
    if (good && HasMetadataSidecar(Table)) {
      // The rest of the metadata was fixed in the constructor; only the time is set here.
      Metadata.Created = CreatedNow();
      problem = WriteStudyMetadata(Table, Metadata);
    }
  }
  // The table's failure comes first; the sidecar is written only after a good Finish, so the two
  // never occur together.
  if (!good) Raise();
  if (!problem.empty()) {
    // The sidecar's problem comes as text without an error number, so this OSError carries a
    // message only.
    PyErr_SetString(PyExc_OSError, problem.c_str());
    throw py::error_already_set();
  }
}

// By default `write` appends a batch from its first run on, and `resume` is off, so a new partial
// table is started.
void AddResultsFileClass(py::module_& module) {
  py::class_<TPyResultsFile>(module, "ResultsFile")
      .def(py::init<const TPySweep&, const std::string&, std::optional<std::vector<std::string>>,
                    bool>(),
           py::arg("sweep"), py::arg("path"), py::arg("call") = py::none(),
           py::arg("resume") = false)
      .def("write", &TPyResultsFile::Write, py::arg("batch"), py::arg("start") = 0)
      .def("close", &TPyResultsFile::Close)
      .def_property_readonly("written", &TPyResultsFile::Written)
      .def_property_readonly("kept", &TPyResultsFile::Kept)
      .def_property_readonly("kept_failed", &TPyResultsFile::KeptFailed)
      .def_property_readonly("path", &TPyResultsFile::Path);
}

}  // namespace necksim::python
