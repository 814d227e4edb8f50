// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A sweep as the Python package gives it, over the study engine: the grid design of the swept
// texts and the point script of the base cells, the mode and the presses, with the study id the
// batch interface gives the same sweep. Its points run on the study's ordered pool with the
// interpreter lock released; only the calling thread takes the lock, to report progress and to
// run signal handlers (Ctrl+C), so the points scale with the cores however short they are.

#include <pybind11/pybind11.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "PyRowBatch.h"
#include "io/ResultsTable.h"
#include "study/Design.h"
#include "study/OrderedPool.h"
#include "study/PointScript.h"

namespace necksim::python {

namespace py = pybind11;

class TPySweep {
 public:
  // `base`: ((column, row), text) typed first; `mode`: selector index or none (the program's
  // own); `axes`: (parameter name, texts), the last fastest; `presses`: command indices, the
  // values typed before the first. Raises ValueError for a bad cell, name, mode or command, an
  // empty axis, a cell swept twice or a grid larger than the study limit.
  // `design`: "KIND:N" of a sampling design over the `vary` texts "NAME=DISTRIBUTION", seeded
  // with `seed`, repeated at every grid point when there are axes too; `replicates`: each point
  // on specimens 1 .. K, a specimen column in the table. A bad design raises ValueError.
  TPySweep(const std::string& separator,
           const std::vector<std::pair<std::pair<int, int>, std::string>>& base,
           std::optional<int> mode,
           const std::vector<std::pair<std::string, std::vector<std::string>>>& axes,
           const std::vector<int>& presses, const std::optional<std::string>& design = {},
           const std::vector<std::string>& vary = {}, std::uint64_t seed = 0, bool scramble = false,
           std::optional<std::int64_t> replicates = {});

  const std::string& SweepId() const { return Id; }
  std::int64_t Points() const { return Design->PointCount(); }
  std::vector<std::string> Names() const { return Design->Names(); }
  // (name, type, unit) of the results table's columns.
  std::vector<TResultColumn> Columns() const;
  int ModeIndex() const { return static_cast<int>(ScriptMode(Script)); }
  // (name, text) of each swept parameter at `point`.
  std::vector<std::pair<std::string, std::string>> PointValues(std::int64_t point) const;

  // Runs points first .. first + count - 1 on `jobs` threads and returns their rows in point
  // order as ResultData columns. Ctrl+C or a failure of a point (out of memory) keeps new points
  // and presses from starting, ends the running presses at the end of their cycle, waits for the
  // threads and raises.
  py::list Run(std::int64_t first, std::int64_t count, int jobs) const;
  // The same run as a row batch of the points' runs (a cluster's task sends it back as it is).
  TPyRowBatch RunBatch(std::int64_t first, std::int64_t count, int jobs) const;

  // The runs of a point: its specimens with replicates, else the point alone.
  std::int64_t Specimens() const { return Replicates > 0 ? Replicates : 1; }
  std::int64_t ReplicateCount() const { return Replicates; }  // 0 without replicates
  std::int64_t Runs() const { return Points() * Specimens(); }
  // Run `run` of the study (point run / Specimens(), on specimen run % Specimens() + 1 with
  // replicates), on a worker thread, in a fresh program, its rows taken.
  TPointOutcome RunOne(std::int64_t run, const std::atomic<bool>& stop) const;
  // Raises ValueError unless points first .. first + count - 1 are the design's.
  void CheckRange(std::int64_t first, std::int64_t count) const;

  const TDesign& DesignOf() const { return *Design; }
  const TPointScript& ScriptOf() const { return Script; }

 private:
  std::shared_ptr<const TDesign> Design;
  TPointScript Script;
  std::string Id;
  std::int64_t Replicates = 0;  // 0: no specimen column
};

}  // namespace necksim::python
