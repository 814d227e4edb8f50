// SPDX-License-Identifier: GPL-3.0-or-later
#include "PyStudy.h"

#include <pybind11/stl.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "PyProgram.h"
#include "ResultData.h"
#include "study/ResultStatistics.h"
#include "study/VariedOption.h"

namespace necksim::python {

namespace py = pybind11;

namespace {
// The match is exact, so "Integer" or an empty kind raises ValueError.
TResultType KindOf(const std::string& kind) {
  if (kind == "integer") return TResultType::Integer;
  if (kind == "real") return TResultType::Real;
  if (kind == "text") return TResultType::Text;
  throw py::value_error("a column kind is integer, real or text, not " + kind);
}

// (names, the cells' kinds "integer" or "real", one list of texts per point, the names of the
// columns placing a point in a saltelli or morris design, one list of their texts per point).
py::tuple DesignPoints(const std::string& design, const std::vector<std::string>& varied,
                       std::uint64_t seed, bool scramble, const std::string& separator) {
  // A py::value_error thrown inside is not a std::invalid_argument, so it passes the catch below
  // unchanged.
  try {
    const TSampleDesign sample =
        MakeSampleDesign(design, varied, seed, scramble, CheckedSeparator(separator));
    py::list kinds;
    // The kinds follow the order of Varied(); a cell with any reader but the integer one is
    // reported as "real".
    for (const TVariedParameter& p : sample.Varied())
      kinds.append(p.Cell->Reader == TCellReader::Integer ? "integer" : "real");
    py::list points, labels;
    for (std::int64_t i = 0; i < sample.PointCount(); ++i) {
      py::list texts;
      for (const std::string& text : sample.PointTexts(i)) texts.append(text);
      points.append(texts);
      // One entry is appended per point, whatever LabelTexts returns, so labels[i] belongs to
      // points[i]. The conversion to a Python list comes from pybind11/stl.h.
      labels.append(sample.LabelTexts(i));
    }
    return py::make_tuple(sample.Names(), kinds, points, sample.LabelNames(), labels);
  } catch (const std::invalid_argument& e) {
    throw py::value_error(e.what());
  }
}

// The statistics table of a results table given as columns (name, kind, unit) and, per column,
// its values (None where empty); returns (columns, data) as run_sweep's data.
py::tuple Statistics(const std::vector<std::tuple<std::string, std::string, std::string>>& columns,
                     const std::vector<py::list>& values, std::uint64_t seed,
                     std::int64_t resamples) {
  // The loops below index values by column number, so the two lengths must agree before anything
  // is read.
  if (values.size() != columns.size())
    throw py::value_error("one list of values per column is needed");
  if (resamples < 1) throw py::value_error("resamples must be at least 1");
  TResultsTable table;
  // The units must outlive the table's string_views: kept beside it.
  std::vector<std::string> units;
  // Without the reserve a later push_back could move the strings, and a short text kept inside its
  // string object would leave the views already taken from units.back() dangling.
  units.reserve(columns.size());
  for (const auto& [name, kind, unit] : columns) {
    units.push_back(unit);
    table.Columns.push_back({name, KindOf(kind), units.back()});
  }
  // The first column sets the number of rows, and each other column is checked against it. Three
  // columns of 4 values make 4 rows of 3 cells; no columns make no rows.
  const std::size_t rows = values.empty() ? 0 : py::len(values.front());
  // All cells start out empty, so a None below needs no assignment.
  table.Rows.assign(rows, TResultRow(columns.size()));
  for (std::size_t c = 0; c < columns.size(); ++c) {
    if (py::len(values[c]) != rows) throw py::value_error("columns of different lengths");
    for (std::size_t r = 0; r < rows; ++r) {
      // The handle is borrowed: the Python list keeps the item alive while it is read.
      const py::handle item = values[c][r];
      if (item.is_none()) continue;
      // The column's declared kind picks the cast, not the item's Python type. An int is accepted
      // in a real column, while pybind11 refuses a float in an integer column instead of
      // truncating it.
      switch (table.Columns[c].Type) {
        case TResultType::Integer:
          table.Rows[r][c] = item.cast<std::int64_t>();
          break;
        case TResultType::Real:
          table.Rows[r][c] = item.cast<double>();
          break;
        case TResultType::Text:
          table.Rows[r][c] = item.cast<std::string>();
          break;
      }
    }
  }
  TStatisticsOptions options;
  options.Seed = seed;
  options.Interval.Resamples = resamples;
  // Declared outside the try because the rows are still read after it.
  TResultsTable out;
  try {
    out = ResultStatistics(table, options);
  } catch (const std::invalid_argument& e) {
    throw py::value_error(e.what());
  }
  std::vector<const TResultRow*> pointers;
  // The pointers refer to the rows inside out, so out.Rows must not grow or be moved before
  // ResultData returns.
  for (const TResultRow& row : out.Rows) pointers.push_back(&row);
  // Both parts are made from out.Columns, so the column descriptions and the data stay in the same
  // order.
  return py::make_tuple(ColumnTable(out.Columns), ResultData(out.Columns, pointers));
}
}  // namespace

void AddStudyFunctions(py::module_& module) {
  module.def("design_points", &DesignPoints, py::arg("design"), py::arg("vary"), py::arg("seed"),
             py::arg("scramble"), py::arg("separator"),
             "(names, kinds, points) of a sampling design: `design` 'KIND:N', `vary` the "
             "'NAME=DISTRIBUTION' texts of --vary; each point the texts typed into the cells.");
  module.def("statistics", &Statistics, py::arg("columns"), py::arg("values"), py::arg("seed"),
             py::arg("resamples"),
             "(columns, data) of the statistics table of a results table given as its columns "
             "(name, kind, unit) and each column's values (None where empty).");
}

}  // namespace necksim::python
