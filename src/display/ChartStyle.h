// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The fixed look of a chart and its series, created with the window and never changed, and what
// each series shows. The charts' tables are in display/ChartTables.h.

#include <span>
#include <string_view>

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

// One row of a chart's table: the series' look, the names the commands address it by and what
// it shows, the quantities and units of its x and y as series.csv prints them.
struct TChartSeries : TSeriesStyle {
  std::string_view Role;       // the name the commands use, e.g. "BaseCurve" (ChartSeries.h)
  std::string_view ProbeRole;  // what it carries instead in the m, E, A mode; "" when the same
  std::string_view Meaning;    // in words, English
  std::string_view XQuantity, XUnit, YQuantity, YUnit;  // a unit is "" for a dimensionless one
};

struct TChartStyle {
  std::string_view Name;                        // "Chart1" .. "Chart4"
  int Left, Top, Width, Height;                 // in the window's client area, pixels
  std::span<const std::string_view> FootLines;  // centred below the chart, Arial 8 pt
  std::string_view LeftAxisTitle;
  std::string_view Title;
  bool Bevel;
  std::span<const TChartSeries> Series;  // by 0-based index, ChartN.csv's `series` column
};

// A fast line; the series colour is the pen's unless given.
constexpr TSeriesStyle Line(std::string_view name, TColor pen, int width = 1,
                            TPenStyle style = TPenStyle::Solid, TColor series = 0xFFFFFFFF,
                            std::string_view title = {}, bool cross = false) {
  TSeriesStyle s;
  s.Name = name;
  s.Title = title;
  s.Kind = TSeriesKind::FastLine;
  s.PenColor = pen;
  s.SeriesColor = series == 0xFFFFFFFF ? pen : series;
  s.PenStyle = style;
  s.PenWidth = width;
  s.CrossCursor = cross;
  return s;
}

// A point series: a rectangle of 2 * halfWidth by 2 * halfHeight pixels at every point.
constexpr TSeriesStyle Points(std::string_view name, TColor color, int halfWidth, int halfHeight) {
  TSeriesStyle s;
  s.Name = name;
  s.Kind = TSeriesKind::Point;
  s.SeriesColor = color;
  s.PenColor = color;
  s.PointerHalfWidth = halfWidth;
  s.PointerHalfHeight = halfHeight;
  return s;
}

}  // namespace necksim
