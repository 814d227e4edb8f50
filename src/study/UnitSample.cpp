// SPDX-License-Identifier: GPL-3.0-or-later
#include "study/UnitSample.h"

#include <algorithm>
#include <boost/random/sobol.hpp>
#include <numeric>
#include <stdexcept>
#include <string>

#include "platform/WholeNumber.h"
#include "study/DesignEngine.h"

namespace necksim {

namespace {
[[noreturn]] void Fail(std::string_view text, const std::string& why) {
  throw std::invalid_argument("--design '" + std::string(text) + "': " + why);
}

std::vector<double> RandomSample(std::size_t n, std::size_t d, std::uint64_t seed) {
  TDesignEngine engine(seed);
  std::vector<double> u(n * d);
  for (double& x : u) x = UnitDouble(engine);
  return u;
}

std::vector<double> LatinHypercube(std::size_t n, std::size_t d, std::uint64_t seed) {
  TDesignEngine engine(seed);
  std::vector<double> u(n * d);
  std::vector<std::uint64_t> strata(n);
  const double width = 1.0 / static_cast<double>(n);
  const double below1 = std::nextafter(1.0, 0.0);
  for (std::size_t j = 0; j < d; ++j) {
    std::iota(strata.begin(), strata.end(), std::uint64_t{0});
    for (std::size_t i = n; i-- > 1;) std::swap(strata[i], strata[BoundedIndex(engine, i + 1)]);
    for (std::size_t i = 0; i < n; ++i) {
      const double k = static_cast<double>(strata[i]);
      // Rounding may carry (k + v) / N onto the next stratum's edge; the point is kept inside
      // its own stratum [k/N, (k+1)/N).
      const double low = k * width, high = std::nextafter((k + 1) * width, 0.0);
      u[i * d + j] = std::min(std::clamp((k + UnitDouble(engine)) * width, low, high), below1);
    }
  }
  return u;
}

std::vector<double> Sobol(std::size_t n, std::size_t d, std::uint64_t seed, bool scramble) {
  boost::random::sobol sequence(d);
  std::vector<std::uint64_t> shift(d, 0);
  if (scramble) {
    TDesignEngine engine(seed);
    for (std::uint64_t& word : shift) word = engine();
  }
  std::vector<double> u(n * d);
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < d; ++j) {
      const std::uint64_t bits = static_cast<std::uint64_t>(sequence()) ^ shift[j];
      // The top 53 bits, so that the coordinate stays below 1.
      u[i * d + j] = static_cast<double>(bits >> 11) * 0x1p-53;
    }
  return u;
}
}  // namespace

std::string_view DesignKindName(TDesignKind kind) {
  switch (kind) {
    case TDesignKind::Random:
      return "random";
    case TDesignKind::Lhs:
      return "lhs";
    case TDesignKind::Sobol:
      return "sobol";
  }
  return "";
}

TDesignSpec ParseDesignSpec(std::string_view text) {
  const auto colon = text.find(':');
  if (colon == std::string_view::npos) Fail(text, "expected KIND:N (random, lhs or sobol)");
  const std::string_view kind = text.substr(0, colon), count = text.substr(colon + 1);
  TDesignSpec spec;
  if (kind == "random")
    spec.Kind = TDesignKind::Random;
  else if (kind == "lhs")
    spec.Kind = TDesignKind::Lhs;
  else if (kind == "sobol")
    spec.Kind = TDesignKind::Sobol;
  else
    Fail(text, "unknown design '" + std::string(kind) + "' (random, lhs or sobol)");
  const std::optional<std::int64_t> points = WholeNumber<std::int64_t>(count);
  if (!points) Fail(text, "malformed point count '" + std::string(count) + "'");
  if (*points < 1) Fail(text, "a design needs at least 1 point");
  if (*points > MaxDesignPoints)
    Fail(text, "over the design's limit of " + std::to_string(MaxDesignPoints) + " points");
  spec.Points = *points;
  return spec;
}

std::vector<double> UnitSample(const TDesignSpec& spec, std::size_t dimensions, std::uint64_t seed,
                               bool scramble) {
  const auto n = static_cast<std::size_t>(spec.Points);
  if (scramble && spec.Kind != TDesignKind::Sobol)
    throw std::invalid_argument("--scramble: only a sobol design is scrambled");
  switch (spec.Kind) {
    case TDesignKind::Random:
      return RandomSample(n, dimensions, seed);
    case TDesignKind::Lhs:
      return LatinHypercube(n, dimensions, seed);
    case TDesignKind::Sobol:
      if (dimensions > MaxSobolDimensions)
        throw std::invalid_argument("--design: a sobol design has at most " +
                                    std::to_string(MaxSobolDimensions) + " parameters");
      if (dimensions == 0) return {};
      return Sobol(n, dimensions, seed, scramble);
  }
  return {};
}

}  // namespace necksim
