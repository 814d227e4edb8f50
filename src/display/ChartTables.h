// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The charts, one table each: every series' look, the names the commands address it by
// (display/ChartSeries.h) and what it shows, with the quantities and units of its x and y
// (--csv writes them as series.csv). The counts of charts and series come from here.
// The look is fixed when the window is created and never changed.

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "display/ChartStyle.h"

namespace necksim {

namespace ChartTable {

using P = TPenStyle;

// Lays out four fixed charts as compile-time data: an array of foot-text pieces and an array of
// series for each chart, gathered into one row of ChartTables. A series is found by its position
// in its array, not by the number in its SeriesN name: Series8 stands at index 0 of Chart2.
// SeriesOf turns a role name into that index during the build, and the overlay code uses fixed
// indices of Chart3 and Chart4. Inserting or reordering entries therefore shifts indices that
// other code relies on. The chart and series counts follow the arrays by themselves.
inline constexpr std::string_view Chart1Foot[] = {
    "Зависимость скорости релаксации без аномалии и с ано-",
    "малией от упругой деформации, а также энергий, измерен-",
    "ных при постоянной скорости или напряжении растяжения"};

// The relaxation chart: x is the elastic strain in units of 1e-5.
inline constexpr TChartSeries Chart1[] = {
    {Line("Series1", clRed),
     "BaseCurve",
     {},
     "relaxation rate of the base curve (without the anomaly)",
     "elastic strain eps (table index)",
     "1e-5",
     "lg A(eps), A in 1/s at the curve temperature",
     "lg(1/s)"},
    {Line("Series2", clGreen),
     "AnomalousCurve",
     {},
     "relaxation rate with the anomaly (the relaxation table)",
     "elastic strain eps (table index)",
     "1e-5",
     "lg A(eps), A in 1/s at the curve temperature",
     "lg(1/s)"},
    {Line("Series3", clGreen),
     "ConstantStrainEnergy",
     {},
     "activation energy measured at constant strain, divided by 20",
     "elastic strain eps (table index)",
     "1e-5",
     "He / 20",
     "kJ/mol"},
    {Line("Series4", clGreen),
     "MatchedRateEnergy",
     {},
     "activation energy from strain times rate, divided by 20 and shifted up by 1",
     "elastic strain eps (table index)",
     "1e-5",
     "X1 / 20 + 1 (X1 in kJ/mol)",
     "kJ/mol"},
    {Line("Series6", clGreen),
     "StrainRatioEnergy",
     {},
     "activation energy from the strain ratio alone, divided by 20",
     "elastic strain eps (table index)",
     "1e-5",
     "X2 / 20",
     "kJ/mol"},
    {Line("Series7", clGreen),
     "StrainMarks",
     {},
     "marks of the most and the least loaded sections on the strain axis (during Execute)",
     "elastic strain eps (table index)",
     "1e-5",
     "0 below both sections' strains, +-0.5 between them, +-(1 + LoadSpread / 20) above (+ when "
     "the most loaded section has the larger strain)",
     ""},
};

// The foot text holds two double-quote characters of its own.
inline constexpr std::string_view Chart2Foot[] = {
    "Номера сечений с Рмах (прямоуг.);Номера сечений с Рмин (квадр.); \"Расчётные циклы "
    "алгоритма/10\"  Рмах-Рмин (тонк.лин.);Полуконтуры исходного и деформир-го образца(тонк. и "
    "толст.лин.)"};

// The section chart: the sections' numbers cycle by cycle and the specimen's contour.
inline constexpr TChartSeries Chart2[] = {
    {Line("Series8", clBlue, 1, P::Solid, clRed),
     "SectionCountLine",
     {},
     "section count (a line drawn by every Execute press)",
     "column, 0 to 250",
     "",
     "SectionCount",
     ""},
    {Points("Series9", clGreen, 1, 2),
     "MaxLoadSection",
     {},
     "number of the most loaded section, cycle by cycle",
     "Cycle mod 250",
     "cycles",
     "MaxLoadSection",
     ""},
    {Points("Series10", clYellow, 1, 1),
     "MinLoadSection",
     {},
     "number of the least loaded section, cycle by cycle",
     "Cycle mod 250",
     "cycles",
     "MinLoadSection",
     ""},
    {Line("Series15", clBlue, 1, P::Solid, clRed),
     "LoadSpread",
     {},
     "spread between the largest and the smallest section load, cycle by cycle",
     "(Cycle mod 1000) / 4",
     "cycles",
     "10 * LoadSpread * N / MaxLoad - 3 * N / 20",
     ""},
    {Line("Series16", clBlack, 2),
     "Contour",
     {},
     "half-contour of the deformed specimen (renewed every 1000 cycles)",
     "position along the drawn specimen: grips 8 mm each, sections their stretched length",
     "mm",
     "radius * 1.17 * N / MinDiameter",
     ""},
    {Line("Series31", clBlack, 2),
     "Axis",
     {},
     "the specimen's axis",
     "position along the drawn specimen",
     "mm",
     "0",
     ""},
    {Line("Series37", clBlue, 1, P::Solid, clRed),
     "InitialContour",
     {},
     "half-contour of the specimen at cycle 0 of the repeat",
     "position along the drawn specimen: grips 8 mm each, sections their stretched length",
     "mm",
     "radius * 1.17 * N / MinDiameter",
     ""},
};

// The two literals join into one foot piece because no comma separates them, unlike the three
// pieces of Chart1Foot. In the series below, LoadCurve1 to LoadCurve6 stand at the index equal to
// their repeat, after ReferenceLine at 0. By the y descriptions, m, E and A are shifted and scaled
// onto the load axis. With a ReferenceLoad of 264 their zero levels are 52 for A, 85 for E, and
// 119, 152 and 185 for the three m curves. A MAverage of 0.5 is then drawn at 119 + 66 * 0.5 =
// 152.
inline constexpr std::string_view Chart3Foot[] = {
    "Зависимость сопротивления деформации, Е, А, а также m, в шейке, зоне однор. деформ. и в "
    "среднем"};

// The load chart: y in kG. Series 1 to 6 carry the load curves of repeats 1 to 6; in the m, E, A
// mode, which has one repeat, series 2 to 6 carry the probe's curves and results instead.
inline constexpr TChartSeries Chart3[] = {
    {Line("Series11", clBlack, 1, P::Dot, clBlack, "размер граф.", true),
     "ReferenceLine",
     {},
     "reference load, the load chart's scale",
     "j / 20, j = 0 to 22",
     "",
     "ReferenceLoad",
     "kG"},
    {Line("Series12", clBlack, 1, P::Solid, clBlack, "сопр.нагр.кГ"),
     "LoadCurve1",
     {},
     "largest section load of repeat 1",
     "Elongation - 0.01, with Elongation below 0.01 stretched thirty times: 30 * (Elongation - "
     "0.01) (from -0.3 to 0), then Elongation - 0.01",
     "",
     "MaxLoad",
     "kG"},
    {Line("Series5", clBlack, 1, P::Solid, clBlack, "цикл.нагр.кГ"), "LoadCurve2", "ProbeLoad",
     "largest section load of repeat 2; in the m, E, A mode the latest probe's load curve",
     "repeat 2: as series 1; m, E, A mode: Elongation - 0.21 + H / 2500 at probe step H (1 to 500)",
     "", "MaxLoad; m, E, A mode: the largest section load at the probe step", "kG"},
    {Line("Series13", clBlack, 1, P::Solid, clBlack, "цикл скор.%"), "LoadCurve3",
     "ProbeRateProgram",
     "largest section load of repeat 3; in the m, E, A mode the latest probe's rate program",
     "repeat 3: as series 1; m, E, A mode: Elongation - 0.21, then Elongation - 0.21 + H / 2500 at "
     "probe step H",
     "",
     "MaxLoad; m, E, A mode: MaxLoad, then MaxLoad - 0.15 * MaxLoad * arctan(10 * (1 - ProbeRate / "
     "LoadingRate))",
     "kG"},
    {Line("Series25", clBlack, 1, P::FineDot, clBlack, "скор.упр.m"), "LoadCurve4", "MAverage",
     "largest section load of repeat 4; in the m, E, A mode the average m",
     "repeat 4: as series 1; m, E, A mode: Elongation at the probe (scale marks at -0.3 and 0)", "",
     "MaxLoad; m, E, A mode: 119 * ReferenceLoad / 264 + ReferenceLoad / 4 * MAverage", "kG"},
    {Line("Series26", clBlack, 1, P::DashDotDot, clBlack, "скор.упр./m", true), "LoadCurve5",
     "MHomogeneous",
     "largest section load of repeat 5; in the m, E, A mode m of the homogeneous part",
     "repeat 5: as series 1; m, E, A mode: Elongation at the probe (scale marks at -0.3 and 0)", "",
     "MaxLoad; m, E, A mode: 152 * ReferenceLoad / 264 + ReferenceLoad / 4 * arctan(MHomogeneous)",
     "kG"},
    {Line("Series27", clBlack, 1, P::DashDot, clBlack, "с.у.шейки m/"), "LoadCurve6", "MLocal",
     "largest section load of repeat 6; in the m, E, A mode m in the neck",
     "repeat 6: as series 1; m, E, A mode: Elongation at the probe (scale marks at -0.3 and 0)", "",
     "MaxLoad; m, E, A mode: 185 * ReferenceLoad / 264 + ReferenceLoad / 4 * arctan(MLocal)", "kG"},
    {Line("Series28", clBlack, 1, P::Dot, clBlack, "Мод.Юнга Е"),
     "MeasuredE",
     {},
     "Young's modulus E measured by each probe (kept across presses)",
     "Elongation at the probe (scale marks at -0.3 and 0)",
     "",
     "85 * ReferenceLoad / 264 + ReferenceLoad * MeasuredE / 70000 (MeasuredE in kG/mm²)",
     "kG"},
    {Line("Series29", clBlack, 1, P::DashDot, clBlack, "К.Ск.Рел.,1/с."),
     "MeasuredA",
     {},
     "relaxation coefficient A measured by each probe (kept across presses)",
     "Elongation at the probe (scale marks at -0.3 and 0)",
     "",
     "52 * ReferenceLoad / 264 + ReferenceLoad * MeasuredA / 800 (MeasuredA in 1/s)",
     "kG"},
    {Line("Series30", clBlack, 1, P::Solid, clBlack, "Секущая"),
     "Secant",
     {},
     "secant between the latest probe's two measuring points",
     "Elongation - 0.21 + 0.012 (step 30), Elongation - 0.21 + mk2 / 2500",
     "",
     "Pcp1, Pcp2",
     "kG"},
};

// The series below pair up by repeat: after the limits at 0 and 1, repeat r has its thickest
// section at index 2r and its thinnest at 2r + 1, so repeat 4 uses 8 and 9 although its series are
// named Series14 and Series32. The y formulas divide by the square root because the cross-section
// shrinks by 1 + strain while the volume stays constant. With MinDiameter 5, Heterogeneity 30 and
// i = 110, the root is sqrt(1.44) = 1.2, and the limits are 5.06 / 1.2 = 4.217 mm and 5 / 1.2 =
// 4.167 mm.
inline constexpr std::string_view Chart4Foot[] = {
    "Зависимость диаметров (мм) однородной части и шейки от деформации (оед)"};

// The diameter chart: y in mm. After the two limits, the thickest and the thinnest section of
// each repeat, repeats 1 to 6.
inline constexpr TChartSeries Chart4[] = {
    {Line("Series17", clRed),
     "ThickestLimit",
     {},
     "thickest possible section under a uniform plastic strain",
     "uniform plastic strain i / 250, i = 0 to 250",
     "",
     "(MinDiameter + 2 * Heterogeneity / 1000) / sqrt(1 + i / 250)",
     "mm"},
    {Line("Series18", clRed),
     "ThinnestLimit",
     {},
     "thinnest possible section under a uniform plastic strain",
     "uniform plastic strain i / 250, i = 0 to 250",
     "",
     "MinDiameter / sqrt(1 + i / 250)",
     "mm"},
    {Line("Series19", clRed),
     "Thickest1",
     {},
     "diameter of the thickest section, repeat 1",
     "Elongation",
     "",
     "(MinDiameter + 2 * Deviation / 1000) / sqrt(1 + PlasticStrain) of ThickestSection",
     "mm"},
    {Line("Series20", clRed),
     "Thinnest1",
     {},
     "diameter of the thinnest section (the neck), repeat 1",
     "Elongation",
     "",
     "(MinDiameter + 2 * Deviation / 1000) / sqrt(1 + PlasticStrain) of ThinnestSection",
     "mm"},
    {Line("Series21", clRed),
     "Thickest2",
     {},
     "diameter of the thickest section, repeat 2",
     "Elongation",
     "",
     "(MinDiameter + 2 * Deviation / 1000) / sqrt(1 + PlasticStrain) of ThickestSection",
     "mm"},
    {Line("Series22", clRed),
     "Thinnest2",
     {},
     "diameter of the thinnest section (the neck), repeat 2",
     "Elongation",
     "",
     "(MinDiameter + 2 * Deviation / 1000) / sqrt(1 + PlasticStrain) of ThinnestSection",
     "mm"},
    {Line("Series23", clRed),
     "Thickest3",
     {},
     "diameter of the thickest section, repeat 3",
     "Elongation",
     "",
     "(MinDiameter + 2 * Deviation / 1000) / sqrt(1 + PlasticStrain) of ThickestSection",
     "mm"},
    {Line("Series24", clRed),
     "Thinnest3",
     {},
     "diameter of the thinnest section (the neck), repeat 3",
     "Elongation",
     "",
     "(MinDiameter + 2 * Deviation / 1000) / sqrt(1 + PlasticStrain) of ThinnestSection",
     "mm"},
    {Line("Series14", clRed),
     "Thickest4",
     {},
     "diameter of the thickest section, repeat 4",
     "Elongation",
     "",
     "(MinDiameter + 2 * Deviation / 1000) / sqrt(1 + PlasticStrain) of ThickestSection",
     "mm"},
    {Line("Series32", clRed),
     "Thinnest4",
     {},
     "diameter of the thinnest section (the neck), repeat 4",
     "Elongation",
     "",
     "(MinDiameter + 2 * Deviation / 1000) / sqrt(1 + PlasticStrain) of ThinnestSection",
     "mm"},
    {Line("Series33", clRed),
     "Thickest5",
     {},
     "diameter of the thickest section, repeat 5",
     "Elongation",
     "",
     "(MinDiameter + 2 * Deviation / 1000) / sqrt(1 + PlasticStrain) of ThickestSection",
     "mm"},
    {Line("Series34", clRed),
     "Thinnest5",
     {},
     "diameter of the thinnest section (the neck), repeat 5",
     "Elongation",
     "",
     "(MinDiameter + 2 * Deviation / 1000) / sqrt(1 + PlasticStrain) of ThinnestSection",
     "mm"},
    {Line("Series35", clRed),
     "Thickest6",
     {},
     "diameter of the thickest section, repeat 6",
     "Elongation",
     "",
     "(MinDiameter + 2 * Deviation / 1000) / sqrt(1 + PlasticStrain) of ThickestSection",
     "mm"},
    {Line("Series36", clRed),
     "Thinnest6",
     {},
     "diameter of the thinnest section (the neck), repeat 6",
     "Elongation",
     "",
     "(MinDiameter + 2 * Deviation / 1000) / sqrt(1 + PlasticStrain) of ThinnestSection",
     "mm"},
};

}  // namespace ChartTable

// The charts in the order Chart1 .. Chart4. The chart's place here is its number less one.
inline constexpr auto ChartTables = std::to_array<TChartStyle>({
    {"Chart1", 144, 336, 306, 240, ChartTable::Chart1Foot, "lg(A (Т,eps)) ; H(eps)/20 и H(ksi)/20",
     "", true, ChartTable::Chart1},
    {"Chart2", -32, -24, 1067, 153, ChartTable::Chart2Foot, "Номер сечения      ", "      ", false,
     ChartTable::Chart2},
    {"Chart3", 450, 380, 570, 321, ChartTable::Chart3Foot, "Сопротивление деформации, кГ", "", true,
     ChartTable::Chart3},
    {"Chart4", 582, 128, 428, 281, ChartTable::Chart4Foot, "Диаметр образца, мм", "", true,
     ChartTable::Chart4},
});

// The size comes from the number of rows given to std::to_array, so it is 4 now and a row added
// there raises it without an edit here. Valid chart indices run from 0 to ChartCount - 1, with
// Chart4 at 3. A new row belongs at the end, so that the existing indices keep their meaning.
inline constexpr std::size_t ChartCount = ChartTables.size();

// The number of series of all charts together (the rows of series.csv).
inline constexpr std::size_t ChartSeriesCount = [] {
  // The sum is built in a lambda called on the spot, because a constexpr variable needs a single
  // initializer and the loop needs a local variable. The whole of it runs in the compiler, so the
  // result can serve as an array bound.
  std::size_t count = 0;
  // The present tables give 6 + 7 + 10 + 14 = 37. The sum counts table entries and not roles: a
  // Chart3 series with both a Role and a ProbeRole adds one, even though two names lead to it.
  for (const TChartStyle& chart : ChartTables) count += chart.Series.size();
  // The result follows the arrays, so adding a series to a chart changes this total and with it
  // the number of rows expected in series.csv.
  return count;
}();

// Gives run-time code a read-only view of the table without copying it. ChartTables has static
// storage, so the span stays valid for the whole run and may be kept. Its size is ChartCount, and
// its order is the one that SeriesOf takes as its chart index.
constexpr std::span<const TChartStyle> ChartStyles() {
  return ChartTables;
}

// The index of the series of `chart` (0-based) that the commands call `role`, in either of its
// roles; used at compile time only, where an unknown name fails the build.
consteval int SeriesOf(std::size_t chart, std::string_view role) {
  // The chart index is the chart's number less one, so 2 selects Chart3. An index of 4 or more
  // reads outside the array, which is not allowed in a constant expression, so the compiler
  // rejects the call instead of reading foreign memory.
  const std::span<const TChartSeries> series = ChartTables[chart].Series;
  // The first entry that matches wins, so role names must stay unique within a chart across both
  // roles. SeriesOf(2, "LoadCurve4") and SeriesOf(2, "MAverage") both give 4, since the two names
  // share one series. The test for an empty ProbeRole is needed because many series leave it
  // empty: without it an empty role would match the first such series instead of reaching the
  // throw. Names are compared whole and with case.
  for (std::size_t i = 0; i < series.size(); ++i)
    if (series[i].Role == role || (!series[i].ProbeRole.empty() && series[i].ProbeRole == role))
      return static_cast<int>(i);
  // Reaching a throw ends constant evaluation, and a consteval function has no run-time form, so a
  // misspelt role becomes a compile error at the call. No handler is needed for it while the
  // program runs.
  throw "no such chart series";
}

}  // namespace necksim
