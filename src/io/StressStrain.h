// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The run in the quantities of a materials-testing laboratory: stress–strain curves in MPa and the
// lg σ – lg ε̇ table of a rate series, made from what the last Execute press drew. Qt-free; the
// batch driver's --csv writes them (stress_strain.csv, rate_sensitivity.csv) and the Python
// binding builds data frames of the same rows.
//
// A curve point is a plot cycle of a repeat (every PlotInterval cycles from cycle 0), where the
// diameter chart got the neck's diameter and the load chart the largest section load at the same
// elongation. The strain is the plain elongation δ, not the load chart's stretched x axis.
//   engineering strain  e   = δ
//   true strain         ε   = 2 ln(Dmin / d), the neck's, at constant volume (d: the thinnest
//                             section's diameter, Dmin its initial one)
//   engineering stress  σe  = P g / (π Dmin² / 4), P the largest section load in kG,
//                             g = 9.80665 N/kG, diameters in mm, so σ in MPa
//   true stress         σt  = P g / (π d² / 4)

#include <cstdint>
#include <optional>
#include <ostream>
#include <string_view>
#include <vector>

#include "io/Units.h"

namespace necksim {

class TProgram;

struct TStressStrainPoint {
  std::int32_t Repeat = 0;  // RepeatIndex, from 1
  std::int32_t Cycle = 0;   // the plot cycle
  double EngineeringStrain = 0;
  double TrueStrain = 0;
  double EngineeringStress = 0;  // MPa
  double TrueStress = 0;         // MPa
  double Load = 0;               // kG
  double NeckDiameter = 0;       // mm
};

// Every curve point of every repeat of the last Execute press, repeat by repeat in cycle order;
// empty without a run. A repeat the charts do not hold (beyond the sixth) has no points.
std::vector<TStressStrainPoint> StressStrainCurves(const TProgram& program);

// One repeat of a rate series: its loading rate and peak stress, with their decimal logarithms;
// `M` is the slope Δ lg σ / Δ lg ε̇ from the previous repeat, the strain-rate sensitivity m
// between the two rates. Empty where the repeat has no peak load (an error cut it short), for the
// first repeat's slope, and where a logarithm or the slope is not finite.
struct TRateSensitivityRow {
  std::int32_t Repeat = 0;
  double LoadingRate = 0;  // 1/s
  std::optional<double> LgLoadingRate;
  std::optional<double> PeakLoad;    // kG
  std::optional<double> PeakStress;  // MPa, engineering: PeakLoad over the initial Dmin section
  std::optional<double> LgPeakStress;
  std::optional<double> M;
};

// The rows of the last Execute press's repeats, in order; empty without a run.
std::vector<TRateSensitivityRow> RateSensitivity(const TProgram& program);

// The least-squares slope of lg σ against lg ε̇ over the rows that have both: the series' m.
// None with fewer than two such rows or rates that are all equal.
std::optional<double> FittedRateSensitivity(const std::vector<TRateSensitivityRow>& rows);

// The two tables by column, as --csv writes them and the Python data frames hold them: the name
// (with its unit suffix), the unit ("" for none), whether the values are integers, and one value
// per row (none where it is missing or not finite).
struct TTableColumn {
  std::string_view Name;
  std::string_view Unit;
  bool Integer = false;
  std::vector<std::optional<double>> Values;
};
using TTable = std::vector<TTableColumn>;

// repeat, Cycle, EngineeringStrain, TrueStrain, EngineeringStress_MPa, TrueStress_MPa, Load_kG,
// Load_N, NeckDiameter_mm: one row per curve point.
TTable StressStrainTable(const TProgram& program);
// repeat, LoadingRate_1_s, lg_LoadingRate_1_s, PeakLoad_kG, PeakLoad_N, PeakStress_MPa,
// lg_PeakStress_MPa, m: one row per repeat.
TTable RateSensitivityTable(const TProgram& program);

// CSV as the charts' files are written (LF line ends, numbers in their shortest round-trip form,
// integers as digits, an empty field for a missing value), a header of the column names.
void WriteTableCsv(const TTable& table, std::ostream& out);

}  // namespace necksim
