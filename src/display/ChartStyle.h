// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The fixed look of the four charts and their series, created with the window and never changed.

#include <string_view>
#include <vector>

#include "display/ChartSeries.h"
#include "display/Color.h"

namespace necksim {

enum class TSeriesKind { FastLine, Point };
enum class TPenStyle { Solid, Dot, FineDot, DashDot, DashDotDot };

struct TSeriesStyle {
  std::string_view Name;   // the series' own name, e.g. "Series7"
  std::string_view Title;  // what it carries; shown nowhere while the legend is hidden
  TSeriesKind Kind = TSeriesKind::FastLine;
  TColor SeriesColor = clRed;  // fills the rectangles of a point series
  TColor PenColor = clRed;     // the line of a fast line
  TPenStyle PenStyle = TPenStyle::Solid;
  int PenWidth = 1;          // pixels
  int PointerHalfWidth = 0;  // pixels, point series only
  int PointerHalfHeight = 0;
  bool CrossCursor = false;  // cross-shaped mouse cursor over the line
};

struct TChartStyle {
  std::string_view Name;                    // "Chart1" .. "Chart4"
  int Left, Top, Width, Height;             // in the window's client area, pixels
  std::vector<std::string_view> FootLines;  // centred below the chart, Arial 8 pt
  std::string_view LeftAxisTitle;
  std::string_view Title;
  bool Bevel = true;
  std::vector<TSeriesStyle> Series;
};

// The four charts in the order Chart1 .. Chart4.
const std::vector<TChartStyle>& ChartStyles();

}  // namespace necksim
