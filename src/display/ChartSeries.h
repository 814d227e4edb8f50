// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What each chart series carries, by name: the index of the row of that name in the chart's
// table (display/ChartTables.h), looked up at compile time. The commands address series only
// through these names.

#include "display/ChartTables.h"

namespace necksim {

// The relaxation chart: x elastic strain in units of 1e-5.
namespace Chart1Series {
inline constexpr int BaseCurve = SeriesOf(0, "BaseCurve");  // lg A(eps) without the anomaly
inline constexpr int AnomalousCurve = SeriesOf(0, "AnomalousCurve");  // lg A(eps) with it
inline constexpr int ConstantStrainEnergy = SeriesOf(0, "ConstantStrainEnergy");  // He / 20
inline constexpr int MatchedRateEnergy = SeriesOf(0, "MatchedRateEnergy");        // X1 / 20 + 1
inline constexpr int StrainRatioEnergy = SeriesOf(0, "StrainRatioEnergy");        // X2 / 20
// The step between the most and the least loaded sections.
inline constexpr int StrainMarks = SeriesOf(0, "StrainMarks");
}  // namespace Chart1Series

// The section chart.
namespace Chart2Series {
inline constexpr int SectionCountLine = SeriesOf(1, "SectionCountLine");  // y = SectionCount
inline constexpr int MaxLoadSection = SeriesOf(1, "MaxLoadSection");      // per cycle
inline constexpr int MinLoadSection = SeriesOf(1, "MinLoadSection");      // per cycle
inline constexpr int LoadSpread = SeriesOf(1, "LoadSpread");          // MaxLoad - MinLoad, scaled
inline constexpr int Contour = SeriesOf(1, "Contour");                // of the deformed specimen
inline constexpr int Axis = SeriesOf(1, "Axis");                      // the specimen's axis
inline constexpr int InitialContour = SeriesOf(1, "InitialContour");  // at cycle 0
}  // namespace Chart2Series

// The load chart: y in kG.
namespace Chart3Series {
inline constexpr int ReferenceLine = SeriesOf(2, "ReferenceLine");  // ReferenceLoad, the scale
inline constexpr int LoadCurve(int repeat) {                        // MaxLoad of repeat 1 .. 6
  return SeriesOf(2, "LoadCurve1") + repeat - 1;
}
static_assert(LoadCurve(6) == SeriesOf(2, "LoadCurve6"), "the load curves are consecutive");
inline constexpr int ProbeLoad = SeriesOf(2, "ProbeLoad");  // the latest probe's load curve
inline constexpr int ProbeRateProgram = SeriesOf(2, "ProbeRateProgram");  // its rate program
inline constexpr int MAverage = SeriesOf(2, "MAverage");  // result curves, one point per probe
inline constexpr int MHomogeneous = SeriesOf(2, "MHomogeneous");
inline constexpr int MLocal = SeriesOf(2, "MLocal");
inline constexpr int MeasuredE = SeriesOf(2, "MeasuredE");
inline constexpr int MeasuredA = SeriesOf(2, "MeasuredA");
inline constexpr int Secant = SeriesOf(2, "Secant");  // the latest probe's secant
}  // namespace Chart3Series

// The diameter chart: y in mm.
namespace Chart4Series {
// The thickest and the thinnest possible section under uniform strain.
inline constexpr int ThickestLimit = SeriesOf(3, "ThickestLimit");
inline constexpr int ThinnestLimit = SeriesOf(3, "ThinnestLimit");
inline constexpr int Thickest(int repeat) {  // the thickest section of repeat 1 .. 6
  return SeriesOf(3, "Thickest1") + 2 * (repeat - 1);
}
inline constexpr int Thinnest(int repeat) {  // the thinnest section (the neck) of repeat 1 .. 6
  return SeriesOf(3, "Thinnest1") + 2 * (repeat - 1);
}
static_assert(Thickest(6) == SeriesOf(3, "Thickest6") && Thinnest(6) == SeriesOf(3, "Thinnest6"),
              "the sections of the repeats alternate, thickest first");
}  // namespace Chart4Series

}  // namespace necksim
