// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The points of a sweep on threads of the module's own, the interpreter lock never taken by
// them: each point is a fresh program set up as the Python Program sets one up (separator, first
// activation, base cells, mode, the point's values, the presses), run and freed on its thread,
// its rows kept. Only the calling thread touches Python, to report progress and to run signal
// handlers, so the points scale with the cores however short they are; a Python thread per point
// held the lock for the program's set-up and its rows, which became the sweep's serial part.

#include <pybind11/pybind11.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "io/ResultsTable.h"
#include "simulation/Program.h"

namespace necksim::python {

namespace py = pybind11;

// What every point of a sweep types and presses.
struct TSweepScript {
  char Separator = '.';
  // Typed before the point's values, in order: ((column, row), text).
  std::vector<std::pair<std::pair<int, int>, std::string>> Base;
  // Selected after the base cells; none keeps the new program's mode.
  std::optional<TMode> Mode;
  // Each swept cell's (column, row), parameter name and texts; the last axis runs fastest.
  struct TAxis {
    int Column = 0;
    int Row = 0;
    std::string Name;
    std::vector<std::string> Texts;
  };
  std::vector<TAxis> Axes;
  std::vector<TCommand> Presses;
  TSweepIdentity Identity;  // SweepId and the whole grid's point count
};

// The swept (name, text) pairs of grid point `point`.
std::vector<TSweptValue> SweptValues(const TSweepScript& script, std::int64_t point);

// Runs grid points first .. first + count - 1 on `jobs` threads and returns their rows in grid
// order as ResultData columns (the sweep's columns for the script's mode). Calls
// `progress(done, count)` (None: no call) from the calling thread once per finished point, in
// order of finishing. Ctrl+C, an exception from `progress` or a failure of a point (out of
// memory) keeps new points and presses from starting, ends the running presses at the end of
// their cycle, waits for the threads and raises.
py::list RunSweep(const TSweepScript& script, std::int64_t first, std::int64_t count, int jobs,
                  const py::object& progress);

}  // namespace necksim::python
