// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Results-table rows as the columns a data frame is made of, built in one pass with the
// interpreter lock held once, instead of a Python object per value taken apart again in Python.

#include <pybind11/pybind11.h>

#include <vector>

#include "io/ResultsTable.h"

namespace necksim::python {

namespace py = pybind11;

// One entry per column, in order: an integer column as (numpy int64 values, numpy bool missing;
// 0 where missing), a real column as a numpy float64 array (NaN where missing), a text column as
// a list of str or None. Raises ValueError for a value of another type than its column's.
// (name, "integer" | "real" | "text", unit) of each column, as the package's tables take them.
py::list ColumnTable(const std::vector<TResultColumn>& columns);

py::list ResultData(const std::vector<TResultColumn>& columns,
                    const std::vector<const TResultRow*>& rows);

}  // namespace necksim::python
