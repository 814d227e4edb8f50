// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A study's design: a list of points, point i assigning a text to each of a fixed list of board
// parameters. The pool, the study's id, the shards and the results table see a study only
// through this, so a new design is one new implementation plus its option parsing.

#include <cstdint>
#include <string>
#include <vector>

#include "display/BoardCells.h"
#include "io/ResultsTable.h"
#include "study/ScriptHash.h"

namespace necksim {

// The largest study a design may make.
inline constexpr std::int64_t MaxStudyPoints = 10'000'000;

class TDesign {
 public:
  virtual ~TDesign() = default;
  // The parameters every point assigns, in the results table's column order; no cell twice.
  virtual const std::vector<const TBoardCell*>& Parameters() const = 0;
  virtual std::int64_t PointCount() const = 0;
  // The texts typed at point `point` (0 <= point < PointCount()), in Parameters() order, as
  // typed into the cells (the board's separator in reals).
  virtual std::vector<std::string> PointTexts(std::int64_t point) const = 0;
  // Everything that decides the points, for the study's id (see MakeStudyId).
  virtual void AddToHash(TScriptHash& hash) const = 0;

  // The columns that place a point within its design for an analysis (a saltelli design's
  // "matrix", a morris design's "trajectory" and "step"), none for most designs; and their
  // texts at `point`.
  virtual std::vector<std::string> LabelNames() const { return {}; }
  virtual std::vector<std::string> LabelTexts(std::int64_t /*point*/) const { return {}; }

  // The parameters' names, then the labels': the swept columns of the results table.
  std::vector<std::string> Names() const;
  // (name, text) of each parameter and label at `point`: the swept columns of its rows.
  std::vector<TSweptValue> PointValues(std::int64_t point) const;
};

// The points of one shard: those whose index is Index modulo Count.
struct TShard {
  std::int64_t Index = 0, Count = 1;
  std::int64_t Points(std::int64_t total) const {
    return Index >= total ? 0 : (total - Index + Count - 1) / Count;
  }
  // The design's index of the shard's k-th point.
  std::int64_t Point(std::int64_t k) const { return Index + k * Count; }
};

}  // namespace necksim
