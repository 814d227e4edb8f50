// SPDX-License-Identifier: GPL-3.0-or-later
#include "study/SampleStatistics.h"

#include <algorithm>
#include <boost/math/distributions/students_t.hpp>
#include <cmath>

#include "study/DesignEngine.h"

namespace necksim {

// Summarises a sample and puts a confidence interval around its mean. MeanInterval chooses the
// method by the sample's size and builds on the other functions: mean and standard deviation for
// the t interval, sorted quantiles for the bootstrap. It returns early below two values, which the
// standard deviation's n - 1 needs. Each call seeds its own engine, so the same values, options
// and seed give the same interval.
double SampleMean(const std::vector<double>& values) {
  long double sum = 0;
  for (double x : values) sum += x;
  return static_cast<double>(sum / static_cast<long double>(values.size()));
}

double SampleSd(const std::vector<double>& values) {
  const long double mean = SampleMean(values);
  long double squares = 0;
  for (double x : values) squares += (x - mean) * (x - mean);
  return static_cast<double>(std::sqrt(squares / static_cast<long double>(values.size() - 1)));
}

double SortedQuantile(const std::vector<double>& sorted, double p) {
  // For five values and p = 0.95, h = 3.8: the result lies 0.8 of the way from the fourth value to
  // the fifth.
  const double h = static_cast<double>(sorted.size() - 1) * p;
  const auto below = static_cast<std::size_t>(std::floor(h));
  // At p = 1, or with a single value, there is no upper neighbour to interpolate towards.
  if (below + 1 >= sorted.size()) return sorted.back();
  const double t = h - static_cast<double>(below);
  const double a = sorted[below], b = sorted[below + 1];
  // numpy's interpolation, from the nearer end so that equal neighbours give their value.
  return t >= 0.5 ? b - (b - a) * (1 - t) : a + (b - a) * t;
}

std::string_view IntervalMethodName(TIntervalMethod method) {
  switch (method) {
    case TIntervalMethod::None:
      return "";
    case TIntervalMethod::StudentT:
      return "t";
    case TIntervalMethod::PercentileBootstrap:
      return "bootstrap";
  }
  return "";
}

TMeanInterval MeanInterval(const std::vector<double>& values, const TIntervalOptions& options,
                           std::uint64_t seed) {
  const auto n = static_cast<std::int64_t>(values.size());
  if (n < 2) return {};
  // The share left out on each side: a Level of 0.95 gives 0.025.
  const double tail = (1 - options.Level) / 2;
  if (n < options.BootstrapFrom) {
    const boost::math::students_t student(static_cast<double>(n - 1));
    const double t = boost::math::quantile(boost::math::complement(student, tail));
    const double mean = SampleMean(values);
    const double half = t * SampleSd(values) / std::sqrt(static_cast<double>(n));
    return {TIntervalMethod::StudentT, mean - half, mean + half};
  }
  TDesignEngine engine(seed);
  // At least one resample is made, as SortedQuantile needs a value.
  std::vector<double> means(static_cast<std::size_t>(std::max<std::int64_t>(options.Resamples, 1)));
  for (double& mean : means) {
    long double sum = 0;
    for (std::int64_t i = 0; i < n; ++i)
      sum += values[BoundedIndex(engine, static_cast<std::uint64_t>(n))];
    mean = static_cast<double>(sum / static_cast<long double>(n));
  }
  // SortedQuantile expects ascending order; the order of drawing no longer matters here.
  std::sort(means.begin(), means.end());
  return {TIntervalMethod::PercentileBootstrap, SortedQuantile(means, tail),
          SortedQuantile(means, 1 - tail)};
}

}  // namespace necksim
