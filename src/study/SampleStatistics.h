// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Summaries of one sample (an output over a point's specimens): the mean, the standard
// deviation, quantiles and a confidence interval of the mean. Sums are taken in long double, so
// that the results agree with a careful double computation (numpy's) to the last bits.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace necksim {

double SampleMean(const std::vector<double>& values);  // n >= 1
// The standard deviation with n - 1 in the denominator (numpy's ddof=1); n >= 2.
double SampleSd(const std::vector<double>& values);
// The p-quantile of sorted values by linear interpolation between order statistics
// (numpy's default, the (n - 1) p rule); n >= 1, 0 <= p <= 1.
double SortedQuantile(const std::vector<double>& sorted, double p);

enum class TIntervalMethod { None, StudentT, PercentileBootstrap };
// "t", "bootstrap" or "" for none, as the statistics table names the method.
std::string_view IntervalMethodName(TIntervalMethod method);

struct TIntervalOptions {
  double Level = 0.95;
  // A sample of this many values or more gets the percentile bootstrap, a smaller one the t
  // interval (which assumes a roughly normal output).
  std::int64_t BootstrapFrom = 20;
  std::int64_t Resamples = 2000;
};

struct TMeanInterval {
  TIntervalMethod Method = TIntervalMethod::None;
  double Low = 0, High = 0;
};

// The confidence interval of the mean: for n >= BootstrapFrom the percentile bootstrap (the
// Level's central share of the means of Resamples resamples with replacement, drawn from the
// design engine seeded with `seed`); for 2 <= n < BootstrapFrom mean +- t * sd / sqrt(n), t the
// Student quantile with n - 1 degrees of freedom from Boost.Math; none for n < 2.
TMeanInterval MeanInterval(const std::vector<double>& values, const TIntervalOptions& options,
                           std::uint64_t seed);

}  // namespace necksim
