// SPDX-License-Identifier: GPL-3.0-or-later
// The stress–strain curves and the rate-sensitivity table of a program as data-frame columns.
#include <limits>

#include "PyProgram.h"
#include "io/StressStrain.h"

namespace necksim::python {

namespace {

// [(name, unit, values)]: int64 values for an integer column, float64 (NaN where missing) for
// the others.
py::list Columns(const TTable& table) {
  // Builds one tuple per column, in the table's order; a column without values still gives a
  // tuple, with an array of length 0.
  py::list columns;
  for (const TTableColumn& column : table) {
    const auto n = static_cast<py::ssize_t>(column.Values.size());
    py::object values;
    if (column.Integer) {
      py::array_t<std::int64_t> numbers(n);
      std::int64_t* data = numbers.mutable_data();
      for (py::ssize_t i = 0; i < n; ++i) {
        const std::optional<double>& value = column.Values[static_cast<std::size_t>(i)];
        // An int64 array cannot hold NaN, so a missing value is stored as 0 and looks the same as
        // a real 0. The cast drops the fraction: 2.9 becomes 2.
        data[i] = value ? static_cast<std::int64_t>(*value) : 0;
      }
      values = numbers;
    } else {
      py::array_t<double> numbers(n);
      double* data = numbers.mutable_data();
      for (py::ssize_t i = 0; i < n; ++i) {
        const std::optional<double>& value = column.Values[static_cast<std::size_t>(i)];
        data[i] = value ? *value : std::numeric_limits<double>::quiet_NaN();
      }
      values = numbers;
    }
    columns.append(py::make_tuple(std::string(column.Name), std::string(column.Unit), values));
  }
  return columns;
}

}  // namespace

py::list TPyProgram::StressStrain() {
  // The callback returns a plain C++ table; the Python lists and arrays are made from it after
  // WithProgram has returned.
  const TTable table = WithProgram([](TProgram& program) { return StressStrainTable(program); });
  return Columns(table);
}

py::tuple TPyProgram::RateSensitivity() {
  // The table and the fitted value are computed in one callback, so a single WithProgram call
  // serves both.
  const auto [table, m] = WithProgram([](TProgram& program) {
    return std::make_pair(RateSensitivityTable(program),
                          FittedRateSensitivity(necksim::RateSensitivity(program)));
  });
  // An empty m becomes None, so a caller must test for it before using the number.
  return py::make_tuple(Columns(table), m ? py::object(py::float_(*m)) : py::object(py::none()));
}

}  // namespace necksim::python
