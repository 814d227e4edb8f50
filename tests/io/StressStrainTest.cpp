// SPDX-License-Identifier: GPL-3.0-or-later
// Stress–strain curves and the rate-sensitivity table: made from the charts' load and neck points
// of the same plot cycles, in MPa, against the plain elongation; the CSV form.

#include "io/StressStrain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>

#include "display/BoardCells.h"
#include "display/ChartSeries.h"
#include "simulation/Commands.h"
#include "simulation/Program.h"

namespace necksim {
namespace {

// A fresh program as the batch run makes it, the cells typed, the three commands pressed. The
// limits are out of the way unless a cell says otherwise: the runs end by the neck.
std::unique_ptr<TProgram> RunToTheNeck(
    TMode mode, std::vector<std::pair<TCellAddress, std::string>> cells = {}) {
  auto program = std::make_unique<TProgram>();
  program->Board.SetDecimalSeparator('.');
  FormActivate(*program);
  program->Mode = mode;
  cells.insert(cells.begin(), {{Cells::CycleLimit, "100000"}, {Cells::ElongationTarget, "100"}});
  for (const auto& [address, text] : cells)
    program->Board.SetCell(address.Column, address.Row, text);
  for (TCommand command : {TCommand::Heterogeneity, TCommand::Curve, TCommand::Execute})
    Press(*program, command);
  return program;
}

const TRunRecord& LastRun(const TProgram& program) {
  return *program.Presses.back().Run;
}

double Mpa(double kG, double diameter) {
  return kG * 9.80665 / (std::numbers::pi * diameter * diameter / 4);
}

TEST(TStressStrainTest, OnePointPerNeckPointAtItsPlotCycleAndElongation) {
  const auto program =
      RunToTheNeck(TMode::RateSeries, {{Cells::RepeatCount, "2"}, {Cells::RateMultiplier, "0.5"}});
  const TRunRecord& run = LastRun(*program);
  ASSERT_EQ(run.Repeats.size(), 2u);
  const std::vector<TStressStrainPoint> points = StressStrainCurves(*program);
  const double d0 = program->Profile.MinDiameter;
  std::size_t at = 0;
  for (const TRepeatRecord& repeat : run.Repeats) {
    ASSERT_TRUE(repeat.StopCode == TStopCode::NeckRate) << repeat.RepeatIndex;
    const TSeries& neck = program->Charts[3].Series(Chart4Series::Thinnest(repeat.RepeatIndex));
    ASSERT_GT(neck.Size(), 100);
    for (std::int64_t k = 0; k < neck.Size(); ++k, ++at) {
      ASSERT_LT(at, points.size());
      const TStressStrainPoint& p = points[at];
      EXPECT_EQ(p.Repeat, repeat.RepeatIndex);
      EXPECT_EQ(p.Cycle, k * *run.PlotInterval);
      // The elongation grows by V dt a cycle from 0 at cycle 0.
      EXPECT_NEAR(p.EngineeringStrain, p.Cycle * repeat.LoadingRate * repeat.TimeStep, 1e-9);
      EXPECT_EQ(p.EngineeringStrain, neck.At(k).X);
      EXPECT_EQ(p.NeckDiameter, neck.At(k).Y);
      EXPECT_DOUBLE_EQ(p.TrueStrain, 2 * std::log(d0 / p.NeckDiameter));
      EXPECT_DOUBLE_EQ(p.EngineeringStress, Mpa(p.Load, d0));
      EXPECT_DOUBLE_EQ(p.TrueStress, Mpa(p.Load, p.NeckDiameter));
      EXPECT_LE(p.Load, *repeat.PeakLoad);
    }
    EXPECT_LE(points[at - 1].Cycle, repeat.LastCycle);
    EXPECT_GT(points[at - 1].Cycle + *run.PlotInterval, repeat.LastCycle);
  }
  EXPECT_EQ(at, points.size());
  // Unloaded at cycle 0; by the runaway the neck has thinned and its true stress exceeds the
  // engineering one.
  EXPECT_EQ(points.front().Load, 0);
  EXPECT_EQ(points.front().NeckDiameter, d0);
  EXPECT_GT(points.back().TrueStrain, 1);
  EXPECT_GT(points.back().TrueStress, 2 * points.back().EngineeringStress);
}

TEST(TStressStrainTest, ALoadPointIsTheLoadChartsPointAtTheStretchedElongation) {
  // Below 1 % the load chart stretches x thirty times; the curve undoes it exactly.
  const auto program = RunToTheNeck(TMode::None);
  const std::vector<TStressStrainPoint> points = StressStrainCurves(*program);
  const std::vector<TPoint> load = program->Charts[2].Series(Chart3Series::LoadCurve(1)).Points();
  int early = 0;
  for (const TStressStrainPoint& p : points) {
    const long double x = p.EngineeringStrain < 0.01L ? 30 * (p.EngineeringStrain - 0.01L)
                                                      : p.EngineeringStrain - 0.01L;
    const auto found = std::find_if(load.begin(), load.end(), [&](const TPoint& point) {
      return point.X == static_cast<double>(x);
    });
    ASSERT_NE(found, load.end()) << p.Cycle;
    EXPECT_EQ(p.Load, found->Y);
    early += p.EngineeringStrain < 0.01;
  }
  EXPECT_GT(early, 3);
}

TEST(TStressStrainTest, RateSensitivityIsTheSlopeOfLgStressOverLgRate) {
  const auto program =
      RunToTheNeck(TMode::RateSeries, {{Cells::RepeatCount, "3"}, {Cells::RateMultiplier, "0.5"}});
  const std::vector<TRateSensitivityRow> rows = RateSensitivity(*program);
  const TRunRecord& run = LastRun(*program);
  ASSERT_EQ(rows.size(), 3u);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const TRepeatRecord& repeat = run.Repeats[i];
    EXPECT_EQ(rows[i].Repeat, repeat.RepeatIndex);
    EXPECT_EQ(rows[i].LoadingRate, repeat.LoadingRate);
    EXPECT_DOUBLE_EQ(*rows[i].PeakStress, Mpa(*repeat.PeakLoad, program->Profile.MinDiameter));
    EXPECT_DOUBLE_EQ(*rows[i].LgLoadingRate, std::log10(repeat.LoadingRate));
    EXPECT_DOUBLE_EQ(*rows[i].LgPeakStress, std::log10(*rows[i].PeakStress));
  }
  EXPECT_FALSE(rows[0].M);
  for (std::size_t i = 1; i < rows.size(); ++i)
    EXPECT_DOUBLE_EQ(*rows[i].M, (*rows[i].LgPeakStress - *rows[i - 1].LgPeakStress) /
                                     (*rows[i].LgLoadingRate - *rows[i - 1].LgLoadingRate));
  // A slower test needs a lower stress: m lies between 0 and 1, near the probe's m of 0.14.
  const std::optional<double> m = FittedRateSensitivity(rows);
  ASSERT_TRUE(m);
  EXPECT_GT(*m, 0.1);
  EXPECT_LT(*m, 0.2);
  EXPECT_DOUBLE_EQ(*FittedRateSensitivity({rows[0], rows[1]}), *rows[1].M);
  EXPECT_FALSE(FittedRateSensitivity({rows[0]}));
  EXPECT_FALSE(FittedRateSensitivity({rows[0], rows[0]}));  // one rate twice: no slope
}

TEST(TStressStrainTest, ARepeatCutShortLeavesItsLogarithmsAndSlopeEmpty) {
  // CycleLimit fails to convert at the end of the first cycle, whose peak load is 0 kG.
  auto program = RunToTheNeck(TMode::None, {{Cells::CycleLimit, "x"}});
  ASSERT_TRUE(program->Presses.back().Error);
  const std::vector<TRateSensitivityRow> rows = RateSensitivity(*program);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(*rows[0].PeakStress, 0);
  EXPECT_FALSE(rows[0].LgPeakStress);
  EXPECT_FALSE(rows[0].M);
  std::ostringstream csv;
  WriteTableCsv(RateSensitivityTable(*program), csv);
  EXPECT_EQ(csv.str(),
            "repeat,LoadingRate_1_s,lg_LoadingRate_1_s,PeakLoad_kG,PeakLoad_N,PeakStress_MPa,"
            "lg_PeakStress_MPa,m\n"
            "1,1.1,0.04139268515822507,0,0,0,,\n");
}

TEST(TStressStrainTest, WithoutARunTheTablesHaveTheirHeadersOnly) {
  auto program = std::make_unique<TProgram>();
  FormActivate(*program);
  Press(*program, TCommand::Heterogeneity);
  EXPECT_TRUE(StressStrainCurves(*program).empty());
  std::ostringstream csv;
  WriteTableCsv(StressStrainTable(*program), csv);
  EXPECT_EQ(csv.str(),
            "repeat,Cycle,EngineeringStrain,TrueStrain,EngineeringStress_MPa,TrueStress_MPa,"
            "Load_kG,Load_N,NeckDiameter_mm\n");
}

TEST(TStressStrainTest, CsvRowsAreTheCurvePointsWithTheirUnitsInTheNames) {
  const auto program = RunToTheNeck(TMode::None);
  const TTable table = StressStrainTable(*program);
  for (const TTableColumn& column : table) {
    const std::string_view name = column.Name;
    if (!column.Unit.empty()) {
      EXPECT_TRUE(name.ends_with("_" + std::string(column.Unit))) << name;
    }
  }
  std::ostringstream csv;
  WriteTableCsv(table, csv);
  std::istringstream lines(csv.str());
  std::string line;
  std::getline(lines, line);
  std::getline(lines, line);
  EXPECT_EQ(line, "1,0,0,0,0,0,0,0,5");
  std::getline(lines, line);
  const TStressStrainPoint second = StressStrainCurves(*program)[1];
  EXPECT_EQ(line.substr(0, line.find(',', 2)), "1," + std::to_string(second.Cycle));
  std::size_t rows = 2;
  while (std::getline(lines, line)) ++rows;
  EXPECT_EQ(rows, StressStrainCurves(*program).size());
}

}  // namespace
}  // namespace necksim
