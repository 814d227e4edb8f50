// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The distribution a sampling design draws one varied parameter from, as typed after NAME= in
// --vary (and in the Python package's vary= dictionary): uniform(a,b), loguniform(a,b),
// normal(mu,sd), normal(mu,sd,low,high) (truncated to [low, high]) or choice(a;b;c). A design
// makes points in the unit cube; the distribution's inverse distribution function carries a
// coordinate u in [0, 1) to the parameter's value.

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace necksim {

enum class TDistributionKind { Uniform, LogUniform, Normal, Choice };

struct TDistribution {
  TDistributionKind Kind = TDistributionKind::Uniform;
  // uniform and loguniform: the bounds a < b; normal: the mean and the standard deviation.
  double A = 0, B = 1;
  // normal only: the truncation, [-inf, +inf] when there is none.
  double Low = -std::numeric_limits<double>::infinity();
  double High = std::numeric_limits<double>::infinity();
  std::vector<std::string> Choices;  // choice only: the texts, typed into the cell as given
  std::string Text;                  // as given, for the study's id

  bool Truncated() const {
    return Kind == TDistributionKind::Normal && (Low != -std::numeric_limits<double>::infinity() ||
                                                 High != std::numeric_limits<double>::infinity());
  }

  // The value at u in [0, 1), in the parameter's unit (not for choice): the inverse
  // distribution function, from Boost.Math for the normal. A normal's u is kept 2^-60 away from
  // 0 and 1, so that no coordinate gives an infinite value.
  double Quantile(double u) const;
  // The index into Choices at u in [0, 1): each text an equal share of the unit interval.
  std::size_t ChoiceIndex(double u) const;
};

// Parses a distribution text (the bounds with '.' as the decimal point; the choice texts as
// typed, so that "choice(0,5;0,7)" holds two texts for a board with ',' as its separator).
// Throws std::invalid_argument with a one-line message for an unknown distribution, a malformed
// or infinite number, a >= b, a log bound <= 0, sd <= 0, low >= high, a truncation holding
// almost none of the normal's mass, or an empty choice.
TDistribution ParseDistribution(std::string_view text);

}  // namespace necksim
