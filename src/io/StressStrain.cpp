// SPDX-License-Identifier: GPL-3.0-or-later
#include "io/StressStrain.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "display/ChartSeries.h"
#include "io/JsonWriter.h"
#include "simulation/Program.h"

namespace necksim {

namespace {

const TRunRecord* LastRun(const TProgram& program) {
  for (auto press = program.Presses.rbegin(); press != program.Presses.rend(); ++press)
    if (press->Command == TCommand::Execute) return press->Run ? &*press->Run : nullptr;
  return nullptr;
}

// The load chart's x of a load point drawn at elongation δ, as the loading cycle computes it in
// extended precision: the first 1 % stretched thirty times, everything shifted by -0.01.
double LoadChartX(double elongation) {
  return elongation < 0.01L ? static_cast<double>(30 * (elongation - 0.01L))
                            : static_cast<double>(elongation - 0.01L);
}

// MPa of a load in kG on a circle of `diameter` mm.
double Stress(double load, double diameter) {
  const double area = std::numbers::pi * diameter * diameter / 4;
  return load * NewtonsPerKilogramForce / area;
}

std::optional<double> Finite(double value) {
  if (std::isfinite(value)) return value;
  return std::nullopt;
}

std::optional<double> Lg(std::optional<double> value) {
  if (!value || !(*value > 0)) return std::nullopt;
  return Finite(std::log10(*value));
}

}  // namespace

std::vector<TStressStrainPoint> StressStrainCurves(const TProgram& program) {
  std::vector<TStressStrainPoint> points;
  const TRunRecord* run = LastRun(program);
  if (!run || !run->PlotInterval) return points;
  const double d0 = program.Profile.MinDiameter;  // mm
  const TChart& loads = program.Charts[2];
  const TChart& diameters = program.Charts[3];
  for (const TRepeatRecord& repeat : run->Repeats) {
    const int r = repeat.RepeatIndex;
    if (Chart3Series::LoadCurve(r) >= loads.SeriesCount() ||
        Chart4Series::Thinnest(r) >= diameters.SeriesCount())
      continue;
    // The load curve holds every cycle below 500 and every plot cycle; the neck's curve every
    // plot cycle, the k-th at cycle k * PlotInterval. Both are in ascending x.
    const std::vector<TPoint> load = loads.Series(Chart3Series::LoadCurve(r)).Points();
    std::int64_t k = 0;
    diameters.Series(Chart4Series::Thinnest(r)).ForEachPoint([&](TPoint neck) {
      const std::int64_t cycle = k++ * *run->PlotInterval;
      const double x = LoadChartX(neck.X);
      const auto at = std::lower_bound(load.begin(), load.end(), x,
                                       [](const TPoint& p, double value) { return p.X < value; });
      if (at == load.end() || at->X != x) return;
      const double d = neck.Y;
      points.push_back({r, static_cast<std::int32_t>(cycle), neck.X, 2 * std::log(d0 / d),
                        Stress(at->Y, d0), Stress(at->Y, d), at->Y, d});
    });
  }
  return points;
}

std::vector<TRateSensitivityRow> RateSensitivity(const TProgram& program) {
  std::vector<TRateSensitivityRow> rows;
  const TRunRecord* run = LastRun(program);
  if (!run) return rows;
  const double d0 = program.Profile.MinDiameter;
  for (const TRepeatRecord& repeat : run->Repeats) {
    TRateSensitivityRow row;
    row.Repeat = repeat.RepeatIndex;
    row.LoadingRate = repeat.LoadingRate;
    row.LgLoadingRate = Lg(repeat.LoadingRate);
    row.PeakLoad = repeat.PeakLoad;
    if (repeat.PeakLoad) row.PeakStress = Finite(Stress(*repeat.PeakLoad, d0));
    row.LgPeakStress = Lg(row.PeakStress);
    if (!rows.empty()) {
      const TRateSensitivityRow& previous = rows.back();
      if (row.LgLoadingRate && row.LgPeakStress && previous.LgLoadingRate &&
          previous.LgPeakStress && *row.LgLoadingRate != *previous.LgLoadingRate)
        row.M = Finite((*row.LgPeakStress - *previous.LgPeakStress) /
                       (*row.LgLoadingRate - *previous.LgLoadingRate));
    }
    rows.push_back(row);
  }
  return rows;
}

std::optional<double> FittedRateSensitivity(const std::vector<TRateSensitivityRow>& rows) {
  double n = 0, sx = 0, sy = 0;
  for (const TRateSensitivityRow& row : rows)
    if (row.LgLoadingRate && row.LgPeakStress) {
      n += 1;
      sx += *row.LgLoadingRate;
      sy += *row.LgPeakStress;
    }
  if (n < 2) return std::nullopt;
  const double mx = sx / n, my = sy / n;
  double sxx = 0, sxy = 0;
  for (const TRateSensitivityRow& row : rows)
    if (row.LgLoadingRate && row.LgPeakStress) {
      sxx += (*row.LgLoadingRate - mx) * (*row.LgLoadingRate - mx);
      sxy += (*row.LgLoadingRate - mx) * (*row.LgPeakStress - my);
    }
  if (!(sxx > 0)) return std::nullopt;
  return Finite(sxy / sxx);
}

TTable StressStrainTable(const TProgram& program) {
  const std::vector<TStressStrainPoint> points = StressStrainCurves(program);
  TTable table = {{"repeat", "", true, {}},
                  {"Cycle", "", true, {}},
                  {"EngineeringStrain", "", false, {}},
                  {"TrueStrain", "", false, {}},
                  {"EngineeringStress_MPa", "MPa", false, {}},
                  {"TrueStress_MPa", "MPa", false, {}},
                  {"Load_kG", "kG", false, {}},
                  {"Load_N", "N", false, {}},
                  {"NeckDiameter_mm", "mm", false, {}}};
  for (const TStressStrainPoint& p : points) {
    const double values[] = {static_cast<double>(p.Repeat),
                             static_cast<double>(p.Cycle),
                             p.EngineeringStrain,
                             p.TrueStrain,
                             p.EngineeringStress,
                             p.TrueStress,
                             p.Load,
                             p.Load * NewtonsPerKilogramForce,
                             p.NeckDiameter};
    for (std::size_t k = 0; k < table.size(); ++k) table[k].Values.push_back(Finite(values[k]));
  }
  return table;
}

TTable RateSensitivityTable(const TProgram& program) {
  TTable table = {{"repeat", "", true, {}},
                  {"LoadingRate_1_s", "1/s", false, {}},
                  {"lg_LoadingRate_1_s", "", false, {}},
                  {"PeakLoad_kG", "kG", false, {}},
                  {"PeakLoad_N", "N", false, {}},
                  {"PeakStress_MPa", "MPa", false, {}},
                  {"lg_PeakStress_MPa", "", false, {}},
                  {"m", "", false, {}}};
  for (const TRateSensitivityRow& row : RateSensitivity(program)) {
    const std::optional<double> newtons =
        row.PeakLoad ? Finite(*row.PeakLoad * NewtonsPerKilogramForce) : std::nullopt;
    const std::optional<double> values[] = {static_cast<double>(row.Repeat),
                                            Finite(row.LoadingRate),
                                            row.LgLoadingRate,
                                            row.PeakLoad,
                                            newtons,
                                            row.PeakStress,
                                            row.LgPeakStress,
                                            row.M};
    for (std::size_t k = 0; k < table.size(); ++k) table[k].Values.push_back(values[k]);
  }
  return table;
}

void WriteTableCsv(const TTable& table, std::ostream& out) {
  for (std::size_t k = 0; k < table.size(); ++k) out << (k ? "," : "") << table[k].Name;
  out << '\n';
  const std::size_t rows = table.empty() ? 0 : table.front().Values.size();
  for (std::size_t i = 0; i < rows; ++i) {
    for (std::size_t k = 0; k < table.size(); ++k) {
      if (k) out << ',';
      const std::optional<double>& value = table[k].Values[i];
      if (!value) continue;
      if (table[k].Integer)
        out << static_cast<std::int64_t>(*value);
      else
        out << ShortestDouble(*value);
    }
    out << '\n';
  }
}

}  // namespace necksim
