// SPDX-License-Identifier: GPL-3.0-or-later
#include "io/SeriesTable.h"

#include "io/ResultsTable.h"

namespace necksim {

namespace {
// Chart3's x for the load curves of the repeats.
constexpr std::string_view LoadCurveX =
    "Elongation - 0.01, with Elongation below 0.01 stretched thirty times: "
    "30 * (Elongation - 0.01) (from -0.3 to 0), then Elongation - 0.01";

std::vector<TSeriesMeaning> MakeMeanings() {
  std::vector<TSeriesMeaning> table = {
      {"Chart1", 0, "relaxation rate of the base curve (without the anomaly)",
       "elastic strain eps (table index)", "1e-5", "lg A(eps), A in 1/s at the curve temperature",
       "lg(1/s)"},
      {"Chart1", 1, "relaxation rate with the anomaly (the relaxation table)",
       "elastic strain eps (table index)", "1e-5", "lg A(eps), A in 1/s at the curve temperature",
       "lg(1/s)"},
      {"Chart1", 2, "activation energy measured at constant strain, divided by 20",
       "elastic strain eps (table index)", "1e-5", "He / 20", "kJ/mol"},
      {"Chart1", 3, "activation energy from strain times rate, divided by 20 and shifted up by 1",
       "elastic strain eps (table index)", "1e-5", "X1 / 20 + 1 (X1 in kJ/mol)", "kJ/mol"},
      {"Chart1", 4, "activation energy from the strain ratio alone, divided by 20",
       "elastic strain eps (table index)", "1e-5", "X2 / 20", "kJ/mol"},
      {"Chart1", 5,
       "marks of the most and the least loaded sections on the strain axis (during Execute)",
       "elastic strain eps (table index)", "1e-5",
       "0 below both sections' strains, +-0.5 between them, +-(1 + LoadSpread / 20) above "
       "(+ when the most loaded section has the larger strain)",
       ""},
      {"Chart2", 0, "section count (a line drawn by every Execute press)", "column, 0 to 250", "",
       "SectionCount", ""},
      {"Chart2", 1, "number of the most loaded section, cycle by cycle", "Cycle mod 250", "cycles",
       "MaxLoadSection", ""},
      {"Chart2", 2, "number of the least loaded section, cycle by cycle", "Cycle mod 250", "cycles",
       "MinLoadSection", ""},
      {"Chart2", 3, "spread between the largest and the smallest section load, cycle by cycle",
       "(Cycle mod 1000) / 4", "cycles", "10 * LoadSpread * N / MaxLoad - 3 * N / 20", ""},
      {"Chart2", 4, "half-contour of the deformed specimen (renewed every 1000 cycles)",
       "position along the drawn specimen: grips 8 mm each, sections their stretched length", "mm",
       "radius * 1.17 * N / MinDiameter", ""},
      {"Chart2", 5, "the specimen's axis", "position along the drawn specimen", "mm", "0", ""},
      {"Chart2", 6, "half-contour of the specimen at cycle 0 of the repeat",
       "position along the drawn specimen: grips 8 mm each, sections their stretched length", "mm",
       "radius * 1.17 * N / MinDiameter", ""},
      {"Chart3", 0, "reference load, the load chart's scale", "j / 20, j = 0 to 22", "",
       "ReferenceLoad", "kG"},
      {"Chart3", 1, "largest section load of repeat 1", LoadCurveX, "", "MaxLoad", "kG"},
      {"Chart3", 2,
       "largest section load of repeat 2; in the m, E, A mode the latest probe's load curve",
       "repeat 2: as series 1; m, E, A mode: Elongation - 0.21 + H / 2500 at probe step H "
       "(1 to 500)",
       "", "MaxLoad; m, E, A mode: the largest section load at the probe step", "kG"},
      {"Chart3", 3,
       "largest section load of repeat 3; in the m, E, A mode the latest probe's rate program",
       "repeat 3: as series 1; m, E, A mode: Elongation - 0.21, then Elongation - 0.21 + H / "
       "2500 at probe step H",
       "",
       "MaxLoad; m, E, A mode: MaxLoad, then MaxLoad - 0.15 * MaxLoad * arctan(10 * (1 - "
       "ProbeRate / LoadingRate))",
       "kG"},
      {"Chart3", 4, "largest section load of repeat 4; in the m, E, A mode the average m",
       "repeat 4: as series 1; m, E, A mode: Elongation at the probe (scale marks at -0.3 and 0)",
       "", "MaxLoad; m, E, A mode: 119 * ReferenceLoad / 264 + ReferenceLoad / 4 * MAverage", "kG"},
      {"Chart3", 5,
       "largest section load of repeat 5; in the m, E, A mode m of the homogeneous part",
       "repeat 5: as series 1; m, E, A mode: Elongation at the probe (scale marks at -0.3 and 0)",
       "",
       "MaxLoad; m, E, A mode: 152 * ReferenceLoad / 264 + ReferenceLoad / 4 * "
       "arctan(MHomogeneous)",
       "kG"},
      {"Chart3", 6, "largest section load of repeat 6; in the m, E, A mode m in the neck",
       "repeat 6: as series 1; m, E, A mode: Elongation at the probe (scale marks at -0.3 and 0)",
       "", "MaxLoad; m, E, A mode: 185 * ReferenceLoad / 264 + ReferenceLoad / 4 * arctan(MLocal)",
       "kG"},
      {"Chart3", 7, "Young's modulus E measured by each probe (kept across presses)",
       "Elongation at the probe (scale marks at -0.3 and 0)", "",
       "85 * ReferenceLoad / 264 + ReferenceLoad * MeasuredE / 70000 (MeasuredE in kG/mm²)", "kG"},
      {"Chart3", 8, "relaxation coefficient A measured by each probe (kept across presses)",
       "Elongation at the probe (scale marks at -0.3 and 0)", "",
       "52 * ReferenceLoad / 264 + ReferenceLoad * MeasuredA / 800 (MeasuredA in 1/s)", "kG"},
      {"Chart3", 9, "secant between the latest probe's two measuring points",
       "Elongation - 0.21 + 0.012 (step 30), Elongation - 0.21 + mk2 / 2500", "", "Pcp1, Pcp2",
       "kG"},
      {"Chart4", 0, "thickest possible section under a uniform plastic strain",
       "uniform plastic strain i / 250, i = 0 to 250", "",
       "(MinDiameter + 2 * Heterogeneity / 1000) / sqrt(1 + i / 250)", "mm"},
      {"Chart4", 1, "thinnest possible section under a uniform plastic strain",
       "uniform plastic strain i / 250, i = 0 to 250", "", "MinDiameter / sqrt(1 + i / 250)", "mm"},
  };
  static constexpr std::string_view Thick[] = {
      "diameter of the thickest section, repeat 1", "diameter of the thickest section, repeat 2",
      "diameter of the thickest section, repeat 3", "diameter of the thickest section, repeat 4",
      "diameter of the thickest section, repeat 5", "diameter of the thickest section, repeat 6"};
  static constexpr std::string_view Thin[] = {
      "diameter of the thinnest section (the neck), repeat 1",
      "diameter of the thinnest section (the neck), repeat 2",
      "diameter of the thinnest section (the neck), repeat 3",
      "diameter of the thinnest section (the neck), repeat 4",
      "diameter of the thinnest section (the neck), repeat 5",
      "diameter of the thinnest section (the neck), repeat 6"};
  for (int repeat = 1; repeat <= 6; ++repeat) {
    table.push_back({"Chart4", 2 * repeat, Thick[repeat - 1], "Elongation", "",
                     "(MinDiameter + 2 * Deviation / 1000) / sqrt(1 + PlasticStrain) of "
                     "ThickestSection",
                     "mm"});
    table.push_back({"Chart4", 2 * repeat + 1, Thin[repeat - 1], "Elongation", "",
                     "(MinDiameter + 2 * Deviation / 1000) / sqrt(1 + PlasticStrain) of "
                     "ThinnestSection",
                     "mm"});
  }
  return table;
}
}  // namespace

const std::vector<TSeriesMeaning>& SeriesMeanings() {
  static const std::vector<TSeriesMeaning> table = MakeMeanings();
  return table;
}

void WriteSeriesCsv(std::ostream& out) {
  out << "chart,series,name,x_quantity,x_unit,y_quantity,y_unit\r\n";
  for (const TSeriesMeaning& s : SeriesMeanings())
    out << s.Chart << ',' << s.Series << ',' << CsvField(s.Name) << ',' << CsvField(s.XQuantity)
        << ',' << CsvField(s.XUnit) << ',' << CsvField(s.YQuantity) << ',' << CsvField(s.YUnit)
        << "\r\n";
}

}  // namespace necksim
