// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The grid: one axis per swept parameter, each a list of texts or a range, the points the full
// product of the axes in order (the last axis fastest).

#include <cstdint>
#include <string>
#include <vector>

#include "study/Design.h"

namespace necksim {

// The i-th value of a range, in double: from + (to - from) * i / (count - 1), or for a log range
// from * (to / from)^(i / (count - 1)); the last one (i = count - 1) exactly `to`.
double RangeValue(double from, double to, std::int64_t count, bool log, std::int64_t i);

// One axis. A range's texts are made when asked for, so that a large grid costs no memory for its
// values.
class TGridAxis {
 public:
  // Texts typed as given; at least one.
  TGridAxis(const TBoardCell& cell, std::vector<std::string> list);
  // Computed in double, typed as the shortest round-trip text with `separator` (integer cells as
  // digits); the caller has checked that every value is finite (and whole for an integer cell).
  TGridAxis(const TBoardCell& cell, double from, double to, std::int64_t count, bool log,
            char separator);

  const TBoardCell& Cell() const { return *Parameter; }
  std::int64_t Size() const { return Count; }
  std::string Text(std::int64_t index) const;

 private:
  const TBoardCell* Parameter;
  std::vector<std::string> List;  // a list axis
  double From = 0, To = 0;        // a range axis
  std::int64_t Count = 0;
  bool Log = false;
  char Separator = '.';
};

class TGridDesign final : public TDesign {
 public:
  TGridDesign() = default;
  // Throws std::invalid_argument when two axes sweep the same cell, an axis is empty or the grid
  // is larger than MaxStudyPoints.
  explicit TGridDesign(std::vector<TGridAxis> axes);

  const std::vector<TGridAxis>& Axes() const { return AxisList; }
  const std::vector<const TBoardCell*>& Parameters() const override { return Cells; }
  std::int64_t PointCount() const override { return Points; }
  std::vector<std::string> PointTexts(std::int64_t point) const override;
  // Each axis: "sweep", its name, its size and every text.
  void AddToHash(TScriptHash& hash) const override;

 private:
  std::vector<TGridAxis> AxisList;
  std::vector<const TBoardCell*> Cells;
  std::int64_t Points = 1;
};

}  // namespace necksim
