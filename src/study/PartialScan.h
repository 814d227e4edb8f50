// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The reading back of a partial results table for a resume (see study/PartialResults.h): how
// much of its beginning is exactly what the results writer writes for the study's runs in order.

#include <cstdint>
#include <istream>

#include "study/StudyIdentity.h"

namespace necksim {

struct TPartialScan {
  std::int64_t Runs = 0;        // complete runs kept, from the shard's first
  std::int64_t FailedRuns = 0;  // of them, those whose rows hold an error
  std::uint64_t Bytes = 0;      // the length kept, header included: where the table is cut
  bool HeaderKept = true;       // false: the CSV header is torn, the table starts again
};

// Reads `in` (the partial table of the study `identity`, whose columns carry their types) up to
// the first line that is torn, malformed, not byte for byte the writer's, or not a row of the
// next run in order; the rows of the last run read are not kept. Throws TPartialMismatch
// (study/PartialResults.h) when the CSV header is another table's.
TPartialScan ScanPartialTable(std::istream& in, const TStudyIdentity& identity);

}  // namespace necksim
