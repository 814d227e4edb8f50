// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What each chart series carries, by name. The index order is the style table's
// (display/ChartStyle.cpp); the commands address series only through these names.

namespace necksim {

namespace Chart1Series {                  // the relaxation chart: x elastic strain in units of 1e-5
inline constexpr int BaseCurve = 0;       // lg A(eps) without the anomaly
inline constexpr int AnomalousCurve = 1;  // lg A(eps) with the anomaly
inline constexpr int ConstantStrainEnergy = 2;  // He / 20, kJ/mol: a line at H / 20
inline constexpr int MatchedRateEnergy = 3;     // X1 / 20 + 1, energy from strain-times-rate
inline constexpr int StrainRatioEnergy = 4;     // X2 / 20, energy from the strain ratio alone
inline constexpr int StrainMarks = 5;  // step between the most and the least loaded sections
}  // namespace Chart1Series

namespace Chart2Series {                    // the section chart
inline constexpr int SectionCountLine = 0;  // y = SectionCount, drawn by every Execute
inline constexpr int MaxLoadSection = 1;    // number of the most loaded section per cycle
inline constexpr int MinLoadSection = 2;    // number of the least loaded section per cycle
inline constexpr int LoadSpread = 3;        // MaxLoad - MinLoad, scaled
inline constexpr int Contour = 4;           // half-contour of the deformed specimen
inline constexpr int Axis = 5;              // the specimen's axis
inline constexpr int InitialContour = 6;    // half-contour at cycle 0
}  // namespace Chart2Series

namespace Chart3Series {                      // the load chart: y in kG
inline constexpr int ReferenceLine = 0;       // ReferenceLoad, the chart's scale
inline constexpr int LoadCurve(int repeat) {  // MaxLoad of repeat 1 .. 6
  return repeat;
}
inline constexpr int ProbeLoad = 2;         // the latest probe's load curve
inline constexpr int ProbeRateProgram = 3;  // the latest probe's rate program
inline constexpr int MAverage = 4;          // result curves, one point per probe
inline constexpr int MHomogeneous = 5;
inline constexpr int MLocal = 6;
inline constexpr int MeasuredE = 7;
inline constexpr int MeasuredA = 8;
inline constexpr int Secant = 9;  // the latest probe's secant
}  // namespace Chart3Series

namespace Chart4Series {                     // the diameter chart: y in mm
inline constexpr int ThickestLimit = 0;      // thickest possible section under uniform strain
inline constexpr int ThinnestLimit = 1;      // thinnest possible section under uniform strain
inline constexpr int Thickest(int repeat) {  // the thickest section of repeat 1 .. 6
  return 2 * repeat;
}
inline constexpr int Thinnest(int repeat) {  // the thinnest section (the neck) of repeat 1 .. 6
  return 2 * repeat + 1;
}
}  // namespace Chart4Series

}  // namespace necksim
