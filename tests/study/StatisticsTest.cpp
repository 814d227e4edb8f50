// SPDX-License-Identifier: GPL-3.0-or-later
// The statistics of a study: one sample's summaries against numpy and scipy on a fixture, the
// coverage of the interval of the mean, and the table of a point's specimens.
#include <gtest/gtest.h>

#include <boost/math/distributions/normal.hpp>
#include <cmath>

#include "study/DesignEngine.h"
#include "study/ResultStatistics.h"
#include "study/SampleStatistics.h"

namespace necksim {
namespace {

// Two samples with numpy's answers (numpy 1.24: mean, std(ddof=1), quantile(default method)).
// The t interval's quantile t(0.975, 6) = 2.44691185114496993 is mpmath's root of the regularised
// incomplete beta function at 30 digits (scipy 1.10's t.ppf is 2.4e-9 off there).
const std::vector<double> Bootstrapped = {
    0.490058, 0.504041, 0.477116, 0.448142, 0.46863,  0.443393, 0.492827, 0.55299,  0.466866,
    0.460838, 0.513023, 0.506774, 0.494954, 0.446268, 0.488625, 0.522679, 0.426822, 0.468492,
    0.400643, 0.429392, 0.403438, 0.478951, 0.43043,  0.502749, 0.497367};
const std::vector<double> Small = {0.910769, 0.284114, 0.763879, 0.976041,
                                   1.05829,  0.465302, 0.787512};

void ExpectClose(double actual, double expected, const char* what) {
  EXPECT_NEAR(actual, expected, 4e-16 * std::fabs(expected)) << what;
}

TEST(SampleStatistics, EqualNumpyOnTheFixture) {
  const struct {
    const std::vector<double>* Values;
    double Mean, Sd, Q05, Q50, Q95;
  } cases[] = {
      {&Bootstrapped, 0.47262032000000004, 0.03756378532323386, 0.4081148, 0.477116, 0.5207478},
      {&Small, 0.7494152857142858, 0.28038189102586153, 0.3384704, 0.787512, 1.0336153},
  };
  for (const auto& c : cases) {
    std::vector<double> sorted = *c.Values;
    std::sort(sorted.begin(), sorted.end());
    ExpectClose(SampleMean(*c.Values), c.Mean, "mean");
    ExpectClose(SampleSd(*c.Values), c.Sd, "sd");
    ExpectClose(SortedQuantile(sorted, 0.05), c.Q05, "q05");
    ExpectClose(SortedQuantile(sorted, 0.5), c.Q50, "q50");
    ExpectClose(SortedQuantile(sorted, 0.95), c.Q95, "q95");
  }
  EXPECT_EQ(SortedQuantile({3.0}, 0.95), 3.0);
  EXPECT_EQ(SortedQuantile({1.0, 2.0}, 1.0), 2.0);
}

TEST(SampleStatistics, SmallSamplesGetTheTIntervalLargeOnesTheBootstrap) {
  const TMeanInterval t = MeanInterval(Small, {}, 1);
  EXPECT_EQ(t.Method, TIntervalMethod::StudentT);
  EXPECT_NEAR(t.Low, 0.49010528589364544, 1e-14);
  EXPECT_NEAR(t.High, 1.0087252855349262, 1e-14);

  const TMeanInterval boot = MeanInterval(Bootstrapped, {}, 1);
  EXPECT_EQ(boot.Method, TIntervalMethod::PercentileBootstrap);
  // Close to the normal theory's mean +- 1.96 sd / sqrt(n), and a resample of the seed's own.
  const double half = 1.96 * 0.03756378532323386 / 5;
  EXPECT_NEAR(boot.Low, 0.47262032 - half, 0.15 * half);
  EXPECT_NEAR(boot.High, 0.47262032 + half, 0.15 * half);
  EXPECT_EQ(MeanInterval(Bootstrapped, {}, 1).Low, boot.Low);
  EXPECT_NE(MeanInterval(Bootstrapped, {}, 2).Low, boot.Low);
  EXPECT_EQ(MeanInterval({1.0}, {}, 1).Method, TIntervalMethod::None);
  // Equal values: an interval of no width.
  const TMeanInterval flat = MeanInterval(std::vector<double>(30, 2.5), {}, 1);
  EXPECT_EQ(flat.Low, 2.5);
  EXPECT_EQ(flat.High, 2.5);
}

// The interval of the mean of n normal values covers the true mean in about 95 % of samples;
// 1,000 samples from a fixed seed, for the bootstrap (n = 40) and the t interval (n = 10).
TEST(SampleStatistics, IntervalOfTheMeanCoversTheTrueMean) {
  const boost::math::normal normal(0.49, 0.047);
  for (std::int64_t n : {40, 10}) {
    TDesignEngine engine(2024);
    int covered = 0;
    const int trials = 1000;
    for (int trial = 0; trial < trials; ++trial) {
      std::vector<double> values(static_cast<std::size_t>(n));
      for (double& x : values) x = boost::math::quantile(normal, (UnitDouble(engine) + 0x1p-54));
      const TMeanInterval interval = MeanInterval(values, {}, engine());
      if (interval.Low <= 0.49 && 0.49 <= interval.High) ++covered;
    }
    EXPECT_GE(covered, 880) << "n = " << n;
    EXPECT_LE(covered, 990) << "n = " << n;  // an interval too wide is no interval either
  }
}

TResultRow Run(std::int64_t point, std::int64_t specimen, std::string het, double elongation,
               std::string stop, std::int64_t cycle) {
  return {point,           specimen,           std::move(het),  std::string("Relaxation"),
          std::int64_t{1}, elongation,         std::move(stop), cycle,
          std::string(),   std::string("abc"), std::int64_t{2}};
}

TResultsTable Fixture() {
  TResultsTable table;
  table.Columns = {
      {"point", TResultType::Integer, ""},      {"specimen", TResultType::Integer, ""},
      {"Heterogeneity", TResultType::Text, ""}, {"Mode", TResultType::Text, ""},
      {"repeat", TResultType::Integer, ""},     {"Elongation", TResultType::Real, ""},
      {"StopCode", TResultType::Text, ""},      {"LastCycle", TResultType::Integer, ""},
      {"Error", TResultType::Text, ""},         {"SweepId", TResultType::Text, ""},
      {"SweepPoints", TResultType::Integer, ""}};
  // Point 1 first: the table is put in point order.
  table.Rows.push_back(Run(1, 1, "50", 0.5, "neck_rate", 100));
  table.Rows.push_back(Run(1, 2, "50", 19.25, "cycle_limit", 300000));
  table.Rows.push_back(Run(1, 3, "50", 0.25, "neck_rate", 200));
  table.Rows.push_back(Run(0, 1, "20", 0.75, "neck_rate", 300));
  TResultRow error = Run(0, 2, "20", 0, "", 0);
  error[5] = std::monostate{};
  error[7] = std::monostate{};
  error[8] = std::string("Floating point overflow");
  table.Rows.push_back(error);
  return table;
}

TResultValue Cell(const TResultsTable& table, std::size_t row, const std::string& column) {
  for (std::size_t i = 0; i < table.Columns.size(); ++i)
    if (table.Columns[i].Name == column) return table.Rows[row][i];
  ADD_FAILURE() << "no column " << column;
  return {};
}

TEST(ResultStatistics, SummarisesEachPointsSpecimensAndCountsTheStops) {
  const TResultsTable stats = ResultStatistics(Fixture(), {});
  ASSERT_EQ(stats.Rows.size(), 2U);
  for (const TResultRow& row : stats.Rows) ASSERT_EQ(row.size(), stats.Columns.size());
  EXPECT_EQ(stats.Columns.front().Name, "point");
  EXPECT_EQ(stats.Columns[1].Name, "Heterogeneity");
  EXPECT_EQ(stats.Columns.back().Name, "SweepPoints");

  EXPECT_EQ(Cell(stats, 0, "point"), TResultValue(std::int64_t{0}));
  EXPECT_EQ(Cell(stats, 0, "Heterogeneity"), TResultValue(std::string("20")));
  EXPECT_EQ(Cell(stats, 0, "Specimens"), TResultValue(std::int64_t{2}));
  EXPECT_EQ(Cell(stats, 0, "Errors"), TResultValue(std::int64_t{1}));
  EXPECT_EQ(Cell(stats, 0, "Stops_none"), TResultValue(std::int64_t{1}));
  EXPECT_EQ(Cell(stats, 0, "Elongation_n"), TResultValue(std::int64_t{1}));
  EXPECT_EQ(Cell(stats, 0, "Elongation_mean"), TResultValue(0.75));
  EXPECT_EQ(Cell(stats, 0, "Elongation_sd"), TResultValue());
  EXPECT_EQ(Cell(stats, 0, "Elongation_ci"), TResultValue(std::string()));

  EXPECT_EQ(Cell(stats, 1, "Stops_neck_rate"), TResultValue(std::int64_t{2}));
  EXPECT_EQ(Cell(stats, 1, "Stops_cycle_limit"), TResultValue(std::int64_t{1}));
  EXPECT_EQ(Cell(stats, 1, "StopShare_neck_rate"), TResultValue(2.0 / 3.0));
  EXPECT_EQ(Cell(stats, 1, "Elongation_n"), TResultValue(std::int64_t{3}));
  EXPECT_EQ(Cell(stats, 1, "Elongation_mean"), TResultValue(20.0 / 3.0));
  EXPECT_EQ(Cell(stats, 1, "Elongation_q50"), TResultValue(0.5));
  EXPECT_EQ(Cell(stats, 1, "Elongation_ci"), TResultValue(std::string("t")));
  // Only the runs that stopped by neck_rate: 0.5 and 0.25.
  EXPECT_EQ(Cell(stats, 1, "ElongationNeckRate_n"), TResultValue(std::int64_t{2}));
  EXPECT_EQ(Cell(stats, 1, "ElongationNeckRate_mean"), TResultValue(0.375));
  EXPECT_EQ(Cell(stats, 1, "LastCycle_q95"), TResultValue(300000 - 0.05 * 2 * (300000 - 200)));
  EXPECT_EQ(Cell(stats, 1, "BootstrapResamples"), TResultValue(std::int64_t{2000}));
  EXPECT_EQ(Cell(stats, 1, "SweepId"), TResultValue(std::string("abc")));
}

TEST(ResultStatistics, NeedsPointAndRepeat) {
  TResultsTable table = Fixture();
  table.Columns[4].Name = "Repeat";
  EXPECT_THROW(ResultStatistics(table, {}), std::invalid_argument);
}

}  // namespace
}  // namespace necksim
