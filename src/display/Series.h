// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A chart series: points (x, y) kept in ascending x.
//
// Ordering rule of AddPoint: a point whose x is at least the last x is appended; any other point
// goes right after the last point whose x is less than or equal to its x (or to the front), so
// equal x keep their arrival order. The place is found by binary search.
//
// The points are stored as runs, so that the series that gain thousands of identical or evenly
// spaced points per cycle cost O(1) per cycle and little memory: a run is either `Count` copies
// of one point, or the points (X, Y), (X + 1, Y), ..., (X + Count - 1, Y) with X integral. Reading
// the series (Points, At, ForEachPoint) gives exactly the points the rule would have stored.

#include <cstdint>
#include <vector>

namespace necksim {

struct TPoint {
  double X = 0;
  double Y = 0;
};

// The count and the step flag share one word: the series of a long run hold tens of thousands of
// runs of one point each (24 bytes a run instead of 32).
class TPointRun {
 public:
  TPointRun() = default;
  TPointRun(double x, double y, std::int64_t count, bool step)
      : X(x), Y(y), CountAndStep(Pack(count, step)) {}

  double X = 0;
  double Y = 0;

  std::int64_t Count() const { return static_cast<std::int64_t>(CountAndStep >> 1); }
  // Points advance by 1 in x; otherwise all Count() points are (X, Y).
  bool Step() const { return (CountAndStep & 1u) != 0; }
  void SetCount(std::int64_t count) { CountAndStep = Pack(count, Step()); }
  void SetStep(bool step) { CountAndStep = Pack(Count(), step); }

  double LastX() const { return Step() ? X + static_cast<double>(Count() - 1) : X; }

 private:
  // A count is at least 1 and far below 2^62 (a series' size is a signed 64-bit number).
  static std::uint64_t Pack(std::int64_t count, bool step) {
    return static_cast<std::uint64_t>(count) << 1 | static_cast<std::uint64_t>(step);
  }
  std::uint64_t CountAndStep = 2;  // one point, no step
};
static_assert(sizeof(TPointRun) == 24);

class TSeries {
 public:
  void Clear();
  void AddPoint(double x, double y);
  // The same as AddPoint((x0 + i, y)) for i = 0 .. count - 1, in that order; x0 integral.
  void AddPointRun(double x0, std::int64_t count, double y);

  std::int64_t Size() const { return PointCount; }
  bool Empty() const { return PointCount == 0; }
  TPoint At(std::int64_t index) const;  // linear in the number of runs
  TPoint Last() const;
  std::vector<TPoint> Points() const;
  const std::vector<TPointRun>& Runs() const { return RunList; }

  template <typename Visit>
  void ForEachPoint(Visit&& visit) const {
    for (const TPointRun& run : RunList) {
      const std::int64_t count = run.Count();
      const bool step = run.Step();
      for (std::int64_t i = 0; i < count; ++i)
        visit(TPoint{step ? run.X + static_cast<double>(i) : run.X, run.Y});
    }
  }

  // Increased by every change; a view redraws a series only when it moved on.
  std::uint64_t Revision() const { return ChangeCount; }

 private:
  bool TryExtend(TPointRun& run, double x, double y) const;
  void InsertBefore(std::size_t index, double x, double y);

  std::vector<TPointRun> RunList;
  std::int64_t PointCount = 0;
  std::uint64_t ChangeCount = 0;
};

}  // namespace necksim
