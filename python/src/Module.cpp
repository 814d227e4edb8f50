// SPDX-License-Identifier: GPL-3.0-or-later
// necksim._necksim: the compiled part of the Python package. It holds the core's program and its
// cell table; the package's pure-Python modules give them their Python face (names, typing of
// values, records, tables), so the documented interface lives in necksim/*.py.

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cerrno>
#include <cmath>
#include <optional>
#include <string>
#include <tuple>

#include "PyBoards.h"
#include "PyProgram.h"
#include "PyStudy.h"
#include "PyStudyStream.h"
#include "PySweep.h"
#include "ResultData.h"
#include "Version.h"
#include "display/Board.h"
#include "display/BoardCells.h"
#include "display/ChartTables.h"
#include "io/AtomicFile.h"
#include "io/JsonWriter.h"
#include "io/ParameterFile.h"
#include "io/ResultsTable.h"
#include "io/Units.h"
#include "platform/Arithmetic.h"
#include "simulation/Mode.h"
#include "study/Action.h"
#include "study/Design.h"
#include "study/DesignEngine.h"

namespace py = pybind11;
using namespace necksim;
using necksim::python::TPyProgram;

namespace {
// Acts on the calling thread only. The instruction reads its operand from memory, hence the "m"
// constraint, and a value with reserved bits set makes the processor fault instead of loading it.
void SetMxcsr(std::uint32_t value) {
  __asm__ __volatile__("ldmxcsr %0" : : "m"(value));
}

// Builds a fresh list on every call, in the order of BoardCells, so a caller that edits the result
// changes neither the core's table nor a later call's answer.
py::list BoardCellTable() {
  py::list cells;
  for (const TBoardCell& cell : BoardCells) {
    py::dict entry;
    entry["name"] = std::string(cell.Name);
    entry["column"] = cell.Address.Column;
    entry["row"] = cell.Address.Row;
    // The reader kind is flattened to a bool: a cell with any reader other than Integer shows as
    // False.
    entry["integer"] = cell.Reader == TCellReader::Integer;
    entry["caption"] = std::string(cell.Caption);
    entry["default"] = cell.Default;
    entry["unit"] = std::string(cell.Unit);
    entry["range"] = std::string(cell.Range);
    entry["meaning"] = std::string(cell.Meaning);
    cells.append(entry);
  }
  return cells;
}

// The index from Python passes through CheckedMode before ResultColumns uses it. ColumnTable also
// shapes the Sweep class's "columns" property, so both describe columns in the same form.
py::list ResultColumnTable(const std::vector<std::string>& sweptNames, int modeIndex) {
  return python::ColumnTable(ResultColumns(sweptNames, python::CheckedMode(modeIndex)));
}

// The integer in each pair is the numeric value of the TCommand enumerator, so renumbering that
// enum changes what Python sees.
py::list CommandNames() {
  py::list names;
  for (const auto& [name, command] : CommandOptionNames())
    names.append(py::make_tuple(std::string(name), static_cast<int>(command)));
  return names;
}

// Collected in a list because the tuple's length is not known up front, then converted so that the
// module attribute made from it cannot be edited in place.
py::tuple ChartNames() {
  py::list names;
  for (const TChartStyle& chart : ChartStyles()) names.append(std::string(chart.Name));
  return py::tuple(names);
}

// The number of series of each chart, in the order of ChartNames.
py::tuple SeriesCounts() {
  // Walks ChartStyles() just as ChartNames does; the two tuples are matched by position, so
  // neither loop may skip or reorder a chart on its own.
  py::list counts;
  for (const TChartStyle& chart : ChartStyles()) counts.append(chart.Series.size());
  return py::tuple(counts);
}

// Writes `data` to `path` as every output of the program is written (io/AtomicFile.h); OSError
// with the errno and the path when it cannot.
void WriteFileAtomically(const std::string& path, const py::bytes& data) {
  // A view into the Python object's own buffer, not a copy. It stays valid because `data` holds a
  // reference for the whole call, and bytes objects are immutable, so reading them without the
  // interpreter lock is sound.
  const std::string_view bytes = data;
  int error = 0;
  {
    // The inner block bounds the time without the interpreter lock, letting other Python threads
    // run during the disk write. The lock is taken again at the closing brace, which has to happen
    // before the Python error calls below. Nothing inside the block may touch a Python object.
    py::gil_scoped_release release;
    error = WriteOutputFile(path, [bytes](std::ostream& out) {
      out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    });
  }
  if (error != 0) {
    // errno is set again from the saved result because taking the lock back may have changed it.
    // Python builds the exception from errno and picks the subclass by it: ENOENT, for example,
    // becomes FileNotFoundError.
    errno = error;
    PyErr_SetFromErrnoWithFilename(PyExc_OSError, path.c_str());
    // error_already_set takes over the Python error that is pending, so it may be thrown only
    // after the call above has set one.
    throw py::error_already_set();
  }
}

// The integer is the TMode enumerator's value, listed in the order of AllModes.
py::list ModeNames() {
  py::list names;
  for (TMode mode : AllModes)
    names.append(py::make_tuple(std::string(ModeName(mode)), static_cast<int>(mode)));
  return names;
}

}  // namespace

// The body runs when the module is first imported. Whatever is assigned through attr is computed
// then and kept as a fixed value, while each def is evaluated anew on every call.
PYBIND11_MODULE(_necksim, module) {
  module.doc() = "The compiled core of necksim; use the necksim package, not this module.";
  module.attr("version") = NECKSIM_VERSION;

  module.def("board_cells", &BoardCellTable,
             "The value cells: name, column, row, integer reader, caption, default, unit, range "
             "and meaning.");
  module.def(
      "nearest_parameter_name",
      [](const std::string& name) { return std::string(NearestParameterName(name)); },
      "The value cell's name closest to `name`, as the batch interface suggests it.");
  python::AddStudyFunctions(module);
  python::AddBoardFunctions(module);
  module.def("modes", &ModeNames, "(name, selector index) of every mode.");
  module.def("result_columns", &ResultColumnTable,
             "(name, type, unit) of every column of the results table of a sweep over "
             "`swept_names` in the mode of selector index `mode`.");
  module.def("commands", &CommandNames,
             "(name, command index) of every command name the batch interface's --press takes.");
  module.attr("charts") = ChartNames();
  module.attr("series_counts") = SeriesCounts();
  module.attr("board_columns") = BoardColumns;
  module.attr("board_rows") = BoardRows;
  module.attr("max_points") = MaxStudyPoints;
  module.attr("newtons_per_kilogram_force") = NewtonsPerKilogramForce;
  module.attr("design_engine") = DesignEngineName;
  module.def(
      "nearest_name",
      [](const std::string& name, const std::vector<std::string>& names) {
        // An empty list has no closest name, so it is refused as a ValueError before NearestName
        // is called.
        if (names.empty()) throw py::value_error("no names to choose from");
        return NearestName(name, names);
      },
      "The name of `names` closest to `name` (edit distance, a difference of case counting "
      "half; the first on a tie).");
  module.def("write_file", &WriteFileAtomically, py::arg("path"), py::arg("data"),
             "Writes bytes to `path` through a temporary beside it, renamed over it once "
             "complete (a symlink followed, the replaced file's permissions kept); a failed "
             "write leaves the previous file as it was.");

  // The py::arg names are matched by position to the types listed in py::init, so a new parameter
  // must be added at the same place in both. The first five have no default and must be given. The
  // seed is unsigned, so a negative Python integer is rejected with a TypeError.
  py::class_<python::TPySweep>(module, "Sweep")
      .def(py::init<
               const std::string&, const std::vector<std::pair<std::pair<int, int>, std::string>>&,
               std::optional<int>,
               const std::vector<std::pair<std::string, std::vector<std::string>>>&,
               const std::vector<int>&, const std::optional<std::string>&,
               const std::vector<std::string>&, std::uint64_t, bool, std::optional<std::int64_t>>(),
           py::arg("separator"), py::arg("base"), py::arg("mode"), py::arg("axes"),
           py::arg("presses"), py::arg("design") = py::none(),
           py::arg("vary") = std::vector<std::string>{}, py::arg("seed") = 0,
           py::arg("scramble") = false, py::arg("replicates") = py::none())
      .def_property_readonly("sweep_id", &python::TPySweep::SweepId)
      .def_property_readonly("points", &python::TPySweep::Points)
      .def_property_readonly("names", &python::TPySweep::Names)
      .def_property_readonly("mode", &python::TPySweep::ModeIndex)
      .def_property_readonly(
          "columns",
          [](const python::TPySweep& sweep) { return python::ColumnTable(sweep.Columns()); })
      .def("point_values", &python::TPySweep::PointValues, py::arg("point"))
      .def("run", &python::TPySweep::Run, py::arg("first"), py::arg("count"), py::arg("jobs"),
           "Runs points first .. first + count - 1 on `jobs` threads of its own (the "
           "interpreter lock released) and returns their results-table columns: (int64 "
           "values, bool missing) for an integer column, float64 for a real one, a list for a "
           "text one.");
  python::AddStreamClasses(module);
  module.def(
      "shortest_double",
      [](double value) {
        // NaN and both infinities are refused here as a ValueError, whose message still shows the
        // offending value as text.
        if (!std::isfinite(value))
          throw py::value_error("a board value must be finite, not " + ShortestDouble(value));
        return ShortestDouble(value);
      },
      "The shortest text that reads back to the same double, '.' as separator.");
  module.def(
      "float_control", []() { return py::make_tuple(X87ControlWord(), Mxcsr()); },
      "(x87 control word, MXCSR) of the calling thread.");
  // Takes the values in the order float_control returns them, so a saved pair can be passed back
  // to restore the thread. Clearing an exception mask bit in either word makes the matching
  // floating-point fault trap instead of only setting a flag.
  module.def(
      "set_float_control",
      [](unsigned short x87, std::uint32_t mxcsr) {
        SetX87ControlWord(x87);
        SetMxcsr(mxcsr);
      },
      "Sets the calling thread's x87 control word and MXCSR (tests use it to play a host that "
      "changed them).");

  // Methods bound without py::arg take their arguments by position only. Only the constructor,
  // state_json and save accept keywords, and "calls" may be left out, arriving as None. Assigning
  // to "mode" goes through SetMode, whereas decimal_separator has no setter and is fixed from
  // Python's side once the object exists.
  py::class_<TPyProgram>(module, "Program")
      .def(py::init<const std::string&>(), py::arg("decimal_separator") = ".")
      .def_property_readonly("decimal_separator",
                             [](const TPyProgram& p) { return std::string(1, p.Separator()); })
      .def("set_cell", &TPyProgram::SetCell)
      .def("cell", &TPyProgram::Cell)
      .def("board", &TPyProgram::Board)
      .def("load", &TPyProgram::Load)
      .def_property("mode", &TPyProgram::Mode, &TPyProgram::SetMode)
      .def("press", &TPyProgram::Press)
      .def("request_stop", &TPyProgram::RequestStop)
      .def("press_count", &TPyProgram::PressCount)
      .def("result_rows", &TPyProgram::ResultRows)
      .def("result_data", &TPyProgram::ResultData)
      .def("sweep_id", &TPyProgram::SweepId)
      .def("press_record", &TPyProgram::PressRecord)
      .def("neck_rate_warning", &TPyProgram::NeckRateWarning)
      .def("curve_rate_sensitivity", &TPyProgram::CurveRateSensitivity)
      .def("profile", &TPyProgram::Profile)
      .def("relaxation_table", &TPyProgram::RelaxationTable)
      .def("curve_length", &TPyProgram::CurveLength)
      .def("series_count", &TPyProgram::SeriesCount)
      .def("series", &TPyProgram::Series)
      .def("stress_strain", &TPyProgram::StressStrain)
      .def("rate_sensitivity", &TPyProgram::RateSensitivity)
      .def("labels", &TPyProgram::Labels)
      .def("notice_board", &TPyProgram::NoticeBoard)
      .def("state_json", &TPyProgram::StateJson, py::arg("calls") = py::none())
      .def("save", &TPyProgram::Save, py::arg("path"), py::arg("calls") = py::none())
      .def("save_run", &TPyProgram::SaveRun);
}
