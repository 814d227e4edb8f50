// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/Series.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <stdexcept>

namespace necksim {

namespace {
// Bitwise equality: keeps -0 and 0 apart, as a stored point does.
bool Same(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// Integral x whose successors stay exact.
bool CanStep(double x, std::int64_t count) {
  constexpr double limit = 9007199254740992.0;  // 2^53
  // Beyond 2^53 a double can no longer hold every integer, so X + i could repeat or skip a value.
  return std::isfinite(x) && x == std::trunc(x) &&
         std::fabs(x) + static_cast<double>(count) < limit;
}
}  // namespace

void TSeries::Clear() {
  RunList.clear();
  PointCount = 0;
  ++ChangeCount;
}

// Lengthens the run by one point if it can still describe its points exactly, and otherwise leaves
// it unchanged and returns false.
bool TSeries::TryExtend(TPointRun& run, double x, double y) const {
  if (!Same(run.Y, y)) return false;
  const std::int64_t count = run.Count();
  // A run of one point may still become either kind: after (5, 2), another (5, 2) makes copies and
  // (6, 2) makes a step run.
  if (count == 1) {
    if (Same(run.X, x)) {
      run.SetStep(false);
    } else if (CanStep(run.X, 2) && Same(run.X + 1.0, x)) {
      run.SetStep(true);
    } else {
      return false;
    }
  } else if (run.Step()) {
    if (!CanStep(run.X, count + 1) || !Same(run.X + static_cast<double>(count), x)) return false;
  } else if (!Same(run.X, x)) {
    return false;
  }
  run.SetCount(count + 1);
  return true;
}

void TSeries::InsertBefore(std::size_t index, double x, double y) {
  RunList.insert(RunList.begin() + static_cast<std::ptrdiff_t>(index), TPointRun{x, y, 1, false});
}

void TSeries::AddPoint(double x, double y) {
  ++ChangeCount;
  ++PointCount;
  // Appending is the usual case and needs no search.
  if (RunList.empty() || x >= RunList.back().LastX()) {
    if (RunList.empty() || !TryExtend(RunList.back(), x, y)) RunList.push_back({x, y, 1, false});
    return;
  }
  // First run that starts beyond x; the point goes into or after the run before it.
  const auto beyond =
      std::upper_bound(RunList.begin(), RunList.end(), x,
                       [](double value, const TPointRun& run) { return value < run.X; });
  const std::size_t next = static_cast<std::size_t>(beyond - RunList.begin());
  if (next == 0) {
    InsertBefore(0, x, y);
    return;
  }
  TPointRun& run = RunList[next - 1];
  // x lies in the gap after this run or equals its last x, so no split is needed.
  if (run.LastX() <= x) {
    if (!TryExtend(run, x, y)) InsertBefore(next, x, y);
    return;
  }
  // x falls inside a step run: keep its points up to x, then the new point, then the rest.
  std::int64_t keep = static_cast<std::int64_t>(std::floor(x - run.X)) + 1;
  while (keep > 1 && run.X + static_cast<double>(keep - 1) > x) --keep;
  while (keep < run.Count() && run.X + static_cast<double>(keep) <= x) ++keep;
  // Taken before the run is shortened, since both read its count. For x = 0 to 9 and a new point
  // at 4.5, keep is 5 and the rest holds the 5 points from 5 on. The rest is never empty, because
  // x is below LastX.
  const std::int64_t restCount = run.Count() - keep;
  const TPointRun rest{run.X + static_cast<double>(keep), run.Y, restCount, restCount > 1};
  run.SetCount(keep);
  run.SetStep(keep > 1);
  // The insertion may move the runs in memory, so the reference to run must not be used after it.
  RunList.insert(RunList.begin() + static_cast<std::ptrdiff_t>(next),
                 {TPointRun{x, y, 1, false}, rest});
}

void TSeries::AddPointRun(double x0, std::int64_t count, double y) {
  if (count <= 0) return;
  const bool appends = RunList.empty() || x0 >= RunList.back().LastX();
  // Points that fall among earlier ones, or whose steps would not be exact, go in one by one.
  if (!appends || !CanStep(x0, count)) {
    for (std::int64_t i = 0; i < count; ++i) AddPoint(x0 + static_cast<double>(i), y);
    return;
  }
  ++ChangeCount;
  PointCount += count;
  // The first point may join the last run. After (4, 1), three points from 5 make one step run of
  // 4. After (5, 1), the first becomes a second copy of it, and 6 and 7 start a new run.
  if (!RunList.empty() && TryExtend(RunList.back(), x0, y)) {
    --count;
    x0 += 1.0;
    if (count == 0) return;
    TPointRun& last = RunList.back();
    if (last.Step() || last.Count() == 1) {
      if (CanStep(last.X, last.Count() + count) &&
          Same(last.X + static_cast<double>(last.Count()), x0)) {
        last.SetStep(true);
        last.SetCount(last.Count() + count);
        return;
      }
    }
  }
  RunList.push_back({x0, y, count, count > 1});
}

TPoint TSeries::At(std::int64_t index) const {
  // The check comes first because the loop then uses index as the offset left within the current
  // run.
  if (index < 0 || index >= PointCount) throw std::out_of_range("series point index");
  for (const TPointRun& run : RunList) {
    if (index < run.Count())
      return {run.Step() ? run.X + static_cast<double>(index) : run.X, run.Y};
    index -= run.Count();
  }
  throw std::out_of_range("series point index");
}

TPoint TSeries::Last() const {
  if (RunList.empty()) throw std::out_of_range("empty series");
  const TPointRun& run = RunList.back();
  return {run.LastX(), run.Y};
}

std::vector<TPoint> TSeries::Points() const {
  std::vector<TPoint> points;
  points.reserve(static_cast<std::size_t>(PointCount));
  ForEachPoint([&](TPoint p) { points.push_back(p); });
  return points;
}

}  // namespace necksim
