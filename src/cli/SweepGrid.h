// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The grid of a parameter study: one axis per --sweep option, each a board parameter and the texts
// typed into its cell, the full product of the axes in order (the last axis fastest).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "display/BoardCells.h"
#include "io/ResultsTable.h"

namespace necksim {

// The largest grid a sweep accepts.
inline constexpr std::int64_t MaxSweepPoints = 10'000'000;

// The i-th value of a range, in double: from + (to - from) * i / (count - 1), or for a log range
// from * (to / from)^(i / (count - 1)); the last one (i = count - 1) exactly `to`.
double RangeValue(double from, double to, std::int64_t count, bool log, std::int64_t i);

// One --sweep option. A range's texts are made when asked for, so that a large grid costs no
// memory for its values.
class TSweepAxis {
 public:
  TSweepAxis(const TBoardCell& cell, std::vector<std::string> list);
  TSweepAxis(const TBoardCell& cell, double from, double to, std::int64_t count, bool log,
             char separator);

  const TBoardCell& Cell() const { return *Parameter; }
  std::int64_t Size() const { return Count; }
  // As typed into the cell, the board's separator in reals.
  std::string Text(std::int64_t index) const;

 private:
  const TBoardCell* Parameter;
  std::vector<std::string> List;  // a list axis
  double From = 0, To = 0;        // a range axis
  std::int64_t Count = 0;
  bool Log = false;
  char Separator = '.';
};

// Parses "NAME=VALUES" of --sweep: NAME a parameter name of the cell table or a cell address
// "C,R"; VALUES a list "a;b;c" (typed as given) or a range "from:to:count" or
// "from:to:count:log" (computed in double, the last value exactly `to`, typed as the shortest
// round-trip text with `separator`; integer cells as digits). Throws std::invalid_argument with
// a one-line message for a usage error.
TSweepAxis ParseSweepAxis(std::string_view option, char separator);

class TSweepGrid {
 public:
  TSweepGrid() = default;
  // Throws std::invalid_argument when two axes sweep the same cell or the grid is larger than
  // MaxSweepPoints.
  explicit TSweepGrid(std::vector<TSweepAxis> axes);

  const std::vector<TSweepAxis>& Axes() const { return AxisList; }
  std::int64_t PointCount() const { return Points; }
  std::vector<std::string> Names() const;
  // The (name, text) of each axis at grid point `index` (0 <= index < PointCount()).
  std::vector<TSweptValue> PointValues(std::int64_t index) const;

 private:
  std::vector<TSweepAxis> AxisList;
  std::int64_t Points = 1;
};

}  // namespace necksim
