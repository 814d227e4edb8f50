// SPDX-License-Identifier: GPL-3.0-or-later
#include "ResultData.h"

#include <pybind11/numpy.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <variant>

namespace necksim::python {

namespace {
// Does not return, so the branches that call it need not store anything in the output slot.
[[noreturn]] void WrongType(const TResultColumn& column, std::size_t row) {
  throw py::value_error("row " + std::to_string(row) + " of column " + column.Name +
                        " holds a value of another type");
}
}  // namespace

py::list ColumnTable(const std::vector<TResultColumn>& columns) {
  py::list table;
  for (const TResultColumn& column : columns) {
    // A type that is neither Integer nor Real is reported as "text", matching the last branch of
    // ResultData.
    const char* type = column.Type == TResultType::Integer ? "integer"
                       : column.Type == TResultType::Real  ? "real"
                                                           : "text";
    table.append(py::make_tuple(column.Name, type, std::string(column.Unit)));
  }
  return table;
}

py::list ResultData(const std::vector<TResultColumn>& columns,
                    const std::vector<const TResultRow*>& rows) {
  // Each column gets this many entries; with no rows the arrays and lists are empty, but there is
  // still one entry per column.
  const auto count = static_cast<py::ssize_t>(rows.size());
  py::list data;
  for (std::size_t c = 0; c < columns.size(); ++c) {
    const TResultColumn& column = columns[c];
    // Bounds-checked access to the current column's cell in row r. A row of 3 cells read for
    // column index 3 raises ValueError instead of reading past its end; cells beyond the last
    // column are ignored.
    auto value = [&](std::size_t r) -> const TResultValue& {
      const TResultRow& row = *rows[r];
      if (c >= row.size())
        throw py::value_error("row " + std::to_string(r) + " has no column " + column.Name);
      return row[c];
    };
    if (column.Type == TResultType::Integer) {
      py::array_t<std::int64_t> numbers(count);
      py::array_t<bool> missing(count);
      std::int64_t* out = numbers.mutable_data();
      bool* gaps = missing.mutable_data();
      for (std::size_t r = 0; r < rows.size(); ++r) {
        const TResultValue& item = value(r);
        // Set before the type test below, whose second branch reads it. The flag is what tells a
        // missing value, stored as 0, from a real 0.
        gaps[r] = std::holds_alternative<std::monostate>(item);
        if (const auto* integer = std::get_if<std::int64_t>(&item))
          out[r] = *integer;
        else if (gaps[r])
          out[r] = 0;
        else
          WrongType(column, r);
      }
      data.append(py::make_tuple(numbers, missing));
    } else if (column.Type == TResultType::Real) {
      py::array_t<double> numbers(count);
      double* out = numbers.mutable_data();
      for (std::size_t r = 0; r < rows.size(); ++r) {
        const TResultValue& item = value(r);
        // The stored alternative has to be exactly double: an int64 in a real column is not
        // converted but ends in WrongType.
        if (const auto* real = std::get_if<double>(&item))
          out[r] = *real;
        else if (std::holds_alternative<std::monostate>(item))
          out[r] = std::nan("");
        else
          WrongType(column, r);
      }
      data.append(numbers);
    } else {
      // The list is created at its full length and each slot is then assigned by index, so each
      // pass must either fill its slot or throw.
      py::list texts(count);
      for (std::size_t r = 0; r < rows.size(); ++r) {
        const TResultValue& item = value(r);
        if (const auto* text = std::get_if<std::string>(&item))
          texts[r] = py::str(*text);
        else if (std::holds_alternative<std::monostate>(item))
          texts[r] = py::none();
        else
          WrongType(column, r);
      }
      data.append(texts);
    }
  }
  return data;
}

}  // namespace necksim::python
