// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A study's results table as it is written: header, rows in point order, the "incomplete" line of
// a study that stopped early, finish. The format is chosen once, by the file name's ending; a new
// format is one more implementation here and its ending in ResultsFormatOf (io/ResultsTable.h).

#include <cstdint>
#include <memory>
#include <ostream>
#include <vector>

#include "io/ResultsTable.h"

namespace necksim {

class TResultsWriter {
 public:
  virtual ~TResultsWriter() = default;
  virtual void Header() = 0;
  virtual void Row(const TResultRow& row) = 0;
  // The last line of a table whose study stopped after `done` of `total` points.
  virtual void Incomplete(std::int64_t done, std::int64_t total) = 0;
  // After the last row (or the incomplete line): flushes.
  virtual void Finish() = 0;
};

// The writer of `format` for a table with `columns`, onto `out` (which must outlive it).
std::unique_ptr<TResultsWriter> MakeResultsWriter(TResultsFormat format,
                                                  std::vector<TResultColumn> columns,
                                                  std::ostream& out);

}  // namespace necksim
