// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The study library's designs and statistics in the compiled module: the points of a sampling
// design and the statistics table of a results table, made by the same code as the batch
// interface's.

#include <pybind11/pybind11.h>

namespace necksim::python {

void AddStudyFunctions(pybind11::module_& module);

}  // namespace necksim::python
