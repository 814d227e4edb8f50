// SPDX-License-Identifier: GPL-3.0-or-later
#include "study/Distribution.h"

#include <algorithm>
#include <boost/math/distributions/normal.hpp>
#include <cmath>
#include <stdexcept>

#include "io/JsonWriter.h"
#include "platform/SplitText.h"
#include "platform/WholeNumber.h"

namespace necksim {

namespace {
// A coordinate kept inside (0, 1) for the normal, whose quantile is infinite at 0 and 1.
constexpr double NormalEdge = 0x1p-60;

// Being noreturn, it lets callers use a value after a failed check without a further branch, and
// lets ParseDistribution end without a return.
[[noreturn]] void Fail(std::string_view text, const std::string& why) {
  throw std::invalid_argument("distribution '" + std::string(text) + "': " + why);
}

// A bound: a finite number, or for a truncation also -inf / inf.
double Number(std::string_view text, std::string_view part, bool infinite = false) {
  // The separate NaN test matters when infinite bounds are allowed, as the finiteness test is then
  // skipped.
  const std::optional<double> value = WholeNumber<double>(part);
  if (!value || std::isnan(*value) || (!infinite && !std::isfinite(*value)))
    Fail(text, "'" + std::string(part) + "' is not a finite number ('.' as the decimal point)");
  return *value;
}

boost::math::normal Normal(const TDistribution& d) {
  return boost::math::normal(d.A, d.B);
}
}  // namespace

// Maps a coordinate u in [0, 1) to a value through the inverse of the distribution function, so
// evenly spread coordinates give values spread by probability.
double TDistribution::Quantile(double u) const {
  switch (Kind) {
    case TDistributionKind::Uniform:
      // Rounding could land on B itself, so the result is capped at the largest double below it.
      // For uniform(2,6), u = 0.25 gives 3.
      return std::min(A + (B - A) * u, std::nextafter(B, A));
    case TDistributionKind::LogUniform:
      // Interpolates between the logarithms, so loguniform(1,100) gives 10 at u = 0.5. The clamp
      // is needed at both ends, since the exponential of a logarithm may round to just below A.
      return std::clamp(std::exp(std::log(A) + (std::log(B) - std::log(A)) * u), A,
                        std::nextafter(B, A));
    case TDistributionKind::Normal: {
      const boost::math::normal normal = Normal(*this);
      if (!Truncated())
        return boost::math::quantile(normal, std::clamp(u, NormalEdge, 1 - NormalEdge));
      // The truncated normal's inverse: the coordinate spread over the mass between the bounds.
      const double low = std::isfinite(Low) ? boost::math::cdf(normal, Low) : 0.0;
      // An infinite bound cuts nothing off, so its probability is set directly to 1, or to 0 on
      // the low side.
      const double high = std::isfinite(High) ? boost::math::cdf(normal, High) : 1.0;
      // For normal(0,1,0,inf) the bounds' probabilities are 0.5 and 1, so u = 0.5 becomes p = 0.75
      // and a value of about 0.674.
      const double p = std::clamp(low + (high - low) * u, NormalEdge, 1 - NormalEdge);
      // The trip through the distribution function and back rounds, and NormalEdge may shift p, so
      // the value is held to the bounds again.
      return std::clamp(boost::math::quantile(normal, p), Low, High);
    }
    case TDistributionKind::Choice:
      break;
  }
  throw std::logic_error("TDistribution::Quantile of a choice");
}

std::size_t TDistribution::ChoiceIndex(double u) const {
  // Each choice gets an equal share of [0, 1): with three choices, u = 0.5 gives 1.5 and so index
  // 1. The cap below covers a product that reaches the size. Choices must not be empty, or size()
  // - 1 would wrap around.
  const auto index = static_cast<std::size_t>(u * static_cast<double>(Choices.size()));
  return std::min(index, Choices.size() - 1);
}

TDistribution ParseDistribution(std::string_view text) {
  const auto open = text.find('(');
  // Once these tests pass, the closing parenthesis lies after the opening one, so the length
  // computed for the inside cannot go below zero.
  if (open == std::string_view::npos || text.empty() || text.back() != ')')
    Fail(text,
         "expected uniform(a,b), loguniform(a,b), normal(mu,sd), normal(mu,sd,low,high) or "
         "choice(a;b;...)");
  const std::string_view name = text.substr(0, open);
  const std::string_view inside = text.substr(open + 1, text.size() - open - 2);
  TDistribution d;
  d.Text = text;
  if (name == "choice") {
    d.Kind = TDistributionKind::Choice;
    // Splitting at semicolons leaves commas inside a choice: choice(1,5;2,5) holds the two texts
    // "1,5" and "2,5". They stay text and are not checked as numbers.
    for (std::string_view choice : SplitText(inside, ';')) {
      if (choice.empty()) Fail(text, "an empty choice");
      d.Choices.emplace_back(choice);
    }
    return d;
  }
  const std::vector<std::string_view> args = SplitText(inside, ',');
  if (name == "uniform" || name == "loguniform") {
    d.Kind = name == "uniform" ? TDistributionKind::Uniform : TDistributionKind::LogUniform;
    if (args.size() != 2) Fail(text, std::string(name) + " takes two bounds a,b");
    d.A = Number(text, args[0]);
    d.B = Number(text, args[1]);
    // Equal bounds are refused as well, because Quantile's largest value below B needs room above
    // A.
    if (!(d.A < d.B))
      Fail(text, "needs a < b, not a = " + ShortestDouble(d.A) + " and b = " + ShortestDouble(d.B));
    if (d.Kind == TDistributionKind::LogUniform && d.A <= 0)
      Fail(text, "a log-uniform distribution needs bounds above 0");
    return d;
  }
  if (name == "normal") {
    d.Kind = TDistributionKind::Normal;
    if (args.size() != 2 && args.size() != 4)
      Fail(text, "normal takes mu,sd or mu,sd,low,high (truncated to [low, high])");
    d.A = Number(text, args[0]);
    d.B = Number(text, args[1]);
    if (!(d.B > 0)) Fail(text, "needs a standard deviation above 0");
    // With two arguments Low and High keep their defaults; only this form sets them, and either
    // may be infinite.
    if (args.size() == 4) {
      d.Low = Number(text, args[2], true);
      d.High = Number(text, args[3], true);
      if (!(d.Low < d.High)) Fail(text, "needs a truncation low < high");
      const boost::math::normal normal = Normal(d);
      // This is the same probability range that Quantile spreads u over. For normal(0,1,10,inf)
      // the function already rounds to 1 at the lower bound, so the mass is 0 and the text is
      // refused.
      const double mass = (std::isfinite(d.High) ? boost::math::cdf(normal, d.High) : 1.0) -
                          (std::isfinite(d.Low) ? boost::math::cdf(normal, d.Low) : 0.0);
      // Far in a tail the distribution function has too few distinct values to spread a
      // design's coordinates over.
      if (!(mass >= 1e-9)) Fail(text, "the truncation holds almost none of the normal's mass");
    }
    return d;
  }
  Fail(text,
       "unknown distribution '" + std::string(name) + "' (uniform, loguniform, normal or choice)");
}

}  // namespace necksim
