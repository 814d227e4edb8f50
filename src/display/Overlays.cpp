// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/Overlays.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "display/BoardCells.h"

namespace necksim {

// Keeps the curves laid over a chart for comparison, builds pins from a finished run and measures
// how far a measured load curve lies from it. PinCurves copies the points out of the chart, so
// later changes to the chart leave a pin as it was. Changes to the collection move its revision
// on, while a Remove or Clear that finds nothing leaves it alone, which spares the views a
// repaint.
bool TOverlayCurve::operator==(const TOverlayCurve& other) const {
  return Series == other.Series &&
         std::equal(Points.begin(), Points.end(), other.Points.begin(), other.Points.end(),
                    [](TPoint a, TPoint b) { return a.X == b.X && a.Y == b.Y; });
}

void TOverlays::Add(TOverlay overlay) {
  Items.push_back(std::move(overlay));
  ++Changes;
}

bool TOverlays::Remove(std::string_view chart, TOverlay::TKind kind) {
  const auto removed = std::erase_if(
      Items, [&](const TOverlay& item) { return item.Chart == chart && item.Kind == kind; });
  if (removed == 0) return false;
  ++Changes;
  return true;
}

void TOverlays::Clear() {
  if (Items.empty()) return;
  Items.clear();
  ++Changes;
}

void TOverlays::Assign(std::vector<TOverlay> overlays) {
  Items = std::move(overlays);
  ++Changes;
}

bool IsPinnableSeries(std::string_view chart, int series) {
  // Chart3's series 0 is the reference load of the scale; Chart4's 0 and 1 the uniform bounds.
  if (chart == "Chart3") return series >= 1;
  if (chart == "Chart4") return series >= 2;
  return series >= 0;
}

TOverlay PinCurves(const TChart& chart, const TBoard& board) {
  TOverlay pin;
  pin.Chart = std::string(chart.Style().Name);
  pin.Kind = TOverlay::TKind::Pinned;
  pin.Label = ChangedParameters(board);
  for (int series = 0; series < chart.SeriesCount(); ++series) {
    // Empty series are skipped, so the position in pin.Curves is not the series index; each curve
    // carries its own.
    if (!IsPinnableSeries(pin.Chart, series) || chart.Series(series).Empty()) continue;
    TOverlayCurve curve;
    curve.Series = series;
    chart.Series(series).ForEachPoint([&](TPoint p) { curve.Points.push_back(p); });
    pin.Curves.push_back(std::move(curve));
  }
  return pin;
}

std::string ChangedParameters(const TBoard& board) {
  TBoard defaults;
  // The separator must be set before the defaults are written: cells are compared as text, and
  // 0.002 against 0,002 would count as a change.
  defaults.SetDecimalSeparator(board.DecimalSeparator());
  defaults.FillDefaults();
  std::string changed;
  for (const TBoardCell& cell : BoardCells) {
    const std::string& text = board.Cell(cell.Address.Column, cell.Address.Row);
    if (text == defaults.Cell(cell.Address.Column, cell.Address.Row)) continue;
    if (!changed.empty()) changed += "; ";
    changed += std::string(cell.Name) + '=' + text;
  }
  return changed;
}

// The branches meet at 0 for an elongation of 0.01; 0.005 gives -0.15 and 0.02 gives 0.01.
double ElongationToLoadChartX(double elongation) {
  // In extended precision, as the loading cycle computes the x of the points it draws.
  return elongation < 0.01L ? static_cast<double>(30 * (elongation - 0.01L))
                            : static_cast<double>(elongation - 0.01L);
}

std::optional<TMisfit> MeasuredMisfit(const TChart& chart3, const std::vector<TPoint>& measured) {
  if (chart3.SeriesCount() < 2) return std::nullopt;
  std::vector<TPoint> run;
  chart3.Series(1).ForEachPoint([&](TPoint p) { run.push_back(p); });
  if (run.size() < 2) return std::nullopt;
  // The binary search below needs ascending x; a stable sort keeps points of equal x in drawing
  // order.
  std::stable_sort(run.begin(), run.end(), [](TPoint a, TPoint b) { return a.X < b.X; });
  double squares = 0;
  std::size_t count = 0;
  for (const TPoint& point : measured) {
    // The negated test also skips a NaN x, and it ensures that lower_bound finds a point.
    if (!(point.X >= run.front().X && point.X <= run.back().X)) continue;
    // The first run point at or beyond x, and the one before it.
    const auto after = std::lower_bound(run.begin(), run.end(), point.X,
                                        [](TPoint p, double x) { return p.X < x; });
    double load = after->Y;
    // An exact x takes the run's load as it is. Otherwise before.X < point.X < after->X, so the
    // divisor is not zero: between loads 100 at 0 and 200 at 0.1, x = 0.05 gives 150.
    if (after != run.begin() && after->X != point.X) {
      const TPoint& before = *(after - 1);
      load = before.Y + (after->Y - before.Y) * (point.X - before.X) / (after->X - before.X);
    }
    squares += (point.Y - load) * (point.Y - load);
    ++count;
  }
  if (count == 0) return std::nullopt;
  return TMisfit{std::sqrt(squares / static_cast<double>(count)), count};
}

}  // namespace necksim
