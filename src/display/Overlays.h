// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Curves laid over a chart in its own window to compare: runs pinned from earlier presses, which
// later presses do not clear, and a measured load curve. They are the window's, not the model's:
// no command reads or changes them, the main window's charts never show them, and a batch run
// has none. A saved state carries them (its "overlays"), so that a replay shows them again.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "display/Board.h"
#include "display/Chart.h"
#include "display/Series.h"

namespace necksim {

struct TOverlayCurve {
  int Series = 0;  // the chart series it was pinned from (a measured curve: Chart3's series 1)
  std::vector<TPoint> Points;  // chart coordinates, as the series holds them
  // The same series and exactly the same points (x and y bit for bit, NaN never equal).
  bool operator==(const TOverlayCurve& other) const;
};

struct TOverlay {
  enum class TKind { Pinned, Measured };
  std::string Chart;  // "Chart3", "Chart4"
  TKind Kind = TKind::Pinned;
  // Pinned: the board's value cells that differed from their defaults ("LoadingRate=0,002;
  // Heterogeneity=30"), or "" for the defaults. Measured: the file's name.
  std::string Label;
  std::vector<TOverlayCurve> Curves;  // a measured curve has one
  bool operator==(const TOverlay&) const = default;
};

class TOverlays {
 public:
  const std::vector<TOverlay>& All() const { return Items; }
  void Add(TOverlay overlay);
  // Removes the overlays of `chart` of one kind; false when there were none.
  bool Remove(std::string_view chart, TOverlay::TKind kind);
  void Clear();
  void Assign(std::vector<TOverlay> overlays);
  // Moves on with every change, for the views.
  std::uint64_t Revision() const { return Changes; }

 private:
  std::vector<TOverlay> Items;
  std::uint64_t Changes = 0;
};

// The series of a chart a pin keeps: the run's curves (Chart3's loads, Chart4's thickest and
// thinnest sections of each repeat), not the reference curves every run draws the same.
bool IsPinnableSeries(std::string_view chart, int series);

// The pin of `chart`'s run curves that hold points, labelled with `board`'s changed cells; no
// curves when the chart holds no run.
TOverlay PinCurves(const TChart& chart, const TBoard& board);

// "Name=text; Name=text" for the value cells whose text differs from the default the board
// writes with its decimal separator, in board order; "" when none does.
std::string ChangedParameters(const TBoard& board);

// Chart3's x of an elongation (relative units): elongation - 0.01, its first 0.01 stretched
// thirty times (30 * (elongation - 0.01) below 0.01), as the load curves are drawn.
double ElongationToLoadChartX(double elongation);

// The root mean square of the measured loads (kG) minus the current run's (Chart3's series 1,
// linearly interpolated in x) at the measured points the run reached; `Points` of them. None when
// the run reached none.
struct TMisfit {
  double RmseKg = 0;
  std::size_t Points = 0;
};
std::optional<TMisfit> MeasuredMisfit(const TChart& chart3, const std::vector<TPoint>& measured);

}  // namespace necksim
