// SPDX-License-Identifier: GPL-3.0-or-later
// necksim._necksim: the compiled part of the Python package. It holds the core's program and its
// cell table; the package's pure-Python modules give them their Python face (names, typing of
// values, records, tables), so the documented interface lives in necksim/*.py.

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cmath>
#include <optional>
#include <string>
#include <tuple>

#include "PyProgram.h"
#include "PyStudy.h"
#include "PySweep.h"
#include "Version.h"
#include "display/BoardCells.h"
#include "io/JsonWriter.h"
#include "io/ParameterFile.h"
#include "io/ResultsTable.h"
#include "platform/Arithmetic.h"
#include "simulation/Mode.h"

namespace py = pybind11;
using namespace necksim;
using necksim::python::TPyProgram;

namespace {
void SetMxcsr(std::uint32_t value) {
  __asm__ __volatile__("ldmxcsr %0" : : "m"(value));
}

py::list BoardCellTable() {
  py::list cells;
  for (const TBoardCell& cell : BoardCells) {
    py::dict entry;
    entry["name"] = std::string(cell.Name);
    entry["column"] = cell.Address.Column;
    entry["row"] = cell.Address.Row;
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

py::list ResultColumnTable(const std::vector<std::string>& sweptNames, int modeIndex) {
  py::list columns;
  for (const TResultColumn& column : ResultColumns(sweptNames, python::CheckedMode(modeIndex))) {
    const char* type = column.Type == TResultType::Integer ? "integer"
                       : column.Type == TResultType::Real  ? "real"
                                                           : "text";
    columns.append(py::make_tuple(column.Name, type, std::string(column.Unit)));
  }
  return columns;
}

// The sweep's script from the Python plan's parts; see RunSweep.
py::list RunSweepPoints(
    const std::string& separator, std::vector<std::pair<std::pair<int, int>, std::string>> base,
    std::optional<int> mode,
    const std::vector<std::tuple<int, int, std::string, std::vector<std::string>>>& axes,
    const std::vector<int>& presses, std::string sweepId, std::int64_t points, std::int64_t first,
    std::int64_t count, int jobs, const py::object& progress) {
  python::TSweepScript script;
  script.Separator = python::CheckedSeparator(separator);
  for (const auto& [cell, text] : base) python::CheckCell(cell.first, cell.second);
  script.Base = std::move(base);
  if (mode) script.Mode = python::CheckedMode(*mode);
  for (const auto& [column, row, name, texts] : axes) {
    python::CheckCell(column, row);
    script.Axes.push_back({column, row, name, texts});
  }
  for (int command : presses) script.Presses.push_back(python::CheckedCommand(command));
  script.Identity = {std::move(sweepId), points};
  return python::RunSweep(script, first, count, jobs, progress);
}

py::list ModeNames() {
  py::list names;
  for (TMode mode : AllModes)
    names.append(py::make_tuple(std::string(ModeName(mode)), static_cast<int>(mode)));
  return names;
}
}  // namespace

PYBIND11_MODULE(_necksim, module) {
  module.doc() = "The compiled core of necksim; use the necksim package, not this module.";
  module.attr("version") = NECKSIM_VERSION;

  module.def("board_cells", &BoardCellTable,
             "The 24 value cells: name, column, row, integer reader, caption, default, unit, "
             "range and meaning.");
  module.def(
      "nearest_parameter_name",
      [](const std::string& name) { return std::string(NearestParameterName(name)); },
      "The value cell's name closest to `name`, as the batch interface suggests it.");
  python::AddStudyFunctions(module);
  module.def("modes", &ModeNames, "(name, selector index) of every mode.");
  module.def("result_columns", &ResultColumnTable,
             "(name, type, unit) of every column of the results table of a sweep over "
             "`swept_names` in the mode of selector index `mode`.");
  module.def("run_sweep", &RunSweepPoints, py::arg("separator"), py::arg("base"), py::arg("mode"),
             py::arg("axes"), py::arg("presses"), py::arg("sweep_id"), py::arg("points"),
             py::arg("first"), py::arg("count"), py::arg("jobs"), py::arg("progress"),
             "Runs grid points first .. first + count - 1 of a sweep on `jobs` threads of its own "
             "(the interpreter lock released) and returns their results-table columns: "
             "(int64 values, bool missing) for an integer column, float64 for a real one, a "
             "list for a text one. `base`: ((column, row), text) typed first; `mode`: selector "
             "index or None; `axes`: (column, row, name, texts), the last fastest; `presses`: "
             "command indices; `progress(done, count)` or None, called once per finished point.");
  module.def(
      "shortest_double",
      [](double value) {
        if (!std::isfinite(value))
          throw py::value_error("a board value must be finite, not " + ShortestDouble(value));
        return ShortestDouble(value);
      },
      "The shortest text that reads back to the same double, '.' as separator.");
  module.def(
      "float_control", []() { return py::make_tuple(X87ControlWord(), Mxcsr()); },
      "(x87 control word, MXCSR) of the calling thread.");
  module.def(
      "set_float_control",
      [](unsigned short x87, std::uint32_t mxcsr) {
        SetX87ControlWord(x87);
        SetMxcsr(mxcsr);
      },
      "Sets the calling thread's x87 control word and MXCSR (tests use it to play a host that "
      "changed them).");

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
      .def("press_record", &TPyProgram::PressRecord)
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
