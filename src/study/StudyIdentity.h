// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What makes a partial results table (study/PartialResults.h) belong to a study: the study's id
// and its parts, the version, the shard, the replicates, the table's format and columns. Written
// beside the partial table when it is started, read back and compared when a run resumes it, so
// that the rows of another study are never taken up; a difference is told by what differs.

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "io/ResultsTable.h"
#include "study/Design.h"

namespace necksim {

struct TPointScript;

inline constexpr const char* StudyIdentityFormat = "necksim-partial/1";

struct TStudyIdentity {
  std::string SweepId;  // MakeStudyId (ReplicatedStudyId with replicates): every row's SweepId
  std::string Version;  // necksim's version, part of the id
  // The id's parts (DesignHash, ScriptPartHash: 16 hexadecimal digits each), which tell what
  // differs between two studies; "" where a face does not give them.
  std::string DesignHash, ScriptHash;
  std::int64_t Points = 0;  // the design's point count
  TShard Shard;
  std::int64_t Replicates = 0;  // specimens per point; 0 without replicates (one run per point)
  TResultsFormat Format = TResultsFormat::Csv;
  std::vector<TResultColumn> Columns;

  std::int64_t Specimens() const { return Replicates > 0 ? Replicates : 1; }
  // The runs of the shard, in the order their rows are written: point after point, each point's
  // specimens in order.
  std::int64_t Runs() const { return Shard.Points(Points) * Specimens(); }
  // The design's point of run `run` (0 <= run < Runs()), and its specimen (1 .., 0 without
  // replicates).
  std::int64_t PointOfRun(std::int64_t run) const { return Shard.Point(run / Specimens()); }
  std::int64_t SpecimenOfRun(std::int64_t run) const {
    return Replicates > 0 ? run % Replicates + 1 : 0;
  }
};

// The identity of the study of `design` and `script` (the id's parts computed here).
TStudyIdentity MakeStudyIdentity(const TDesign& design, const TPointScript& script,
                                 std::string sweepId, std::string_view version, TShard shard,
                                 std::int64_t replicates, TResultsFormat format,
                                 std::vector<TResultColumn> columns);

// As a small JSON object (the table's file name `table` and the time of writing with it).
void WriteStudyIdentity(const TStudyIdentity& identity, const std::string& table,
                        std::ostream& out);
// Throws std::invalid_argument when `in` holds no identity of this format (the column types are
// not written: the columns come back with their names only).
TStudyIdentity ReadStudyIdentity(std::istream& in);

// "" when `kept` (as read back) and `now` are the same study; otherwise what differs, in words,
// "its shard is 1/4, this run's 2/4", several joined by "; ".
std::string StudyDifference(const TStudyIdentity& kept, const TStudyIdentity& now);

}  // namespace necksim
