// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A batch of consecutive runs of a study and their results-table rows (a run is a point, or with
// replicates one specimen of a point; the runs go point after point, each point's specimens in
// order, as the results table has them): what the ordered pool
// hands to Python as points finish, what a cluster's task sends back (picklable, every value
// kept to the bit), and what the results file and the row batches' data frames are made of. The
// rows stay C++ values, so that the compiled results writer writes them as the batch interface
// does, with no round trip through Python numbers.

#include <pybind11/pybind11.h>

#include <cstdint>
#include <vector>

#include "io/ResultsTable.h"

namespace necksim::python {

namespace py = pybind11;

// One run's rows.
struct TRunRows {
  std::vector<TResultRow> Rows;
  bool Failed = false;  // a press of the run ended with an error
};

class TPyRowBatch {
 public:
  std::int64_t First = 0;  // the study's index of the first run
  std::vector<TRunRows> Runs;

  std::int64_t Count() const { return static_cast<std::int64_t>(Runs.size()); }
  // The failed runs from `from` on.
  std::int64_t FailedCount(std::int64_t from = 0) const;
  std::int64_t RowCount() const;

  // The batch as bytes and back, for pickling: a format of this build (native byte order), so a
  // cluster's machines run the same package. A malformed state raises ValueError.
  py::bytes State() const;
  static TPyRowBatch FromState(const py::bytes& state);
};

// A slice of a batch: its runs `from` .. `to` - 1 (indices within the batch).
struct TBatchSlice {
  const TPyRowBatch* Batch = nullptr;
  std::int64_t From = 0, To = 0;
};

// The rows of the slices, in order, as ResultData columns (see ResultData.h).
py::list SliceData(const std::vector<TResultColumn>& columns,
                   const std::vector<TBatchSlice>& slices);

void AddRowBatchClass(py::module_& module);

}  // namespace necksim::python
