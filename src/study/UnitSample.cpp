// SPDX-License-Identifier: GPL-3.0-or-later
#include "study/UnitSample.h"

#include <algorithm>
#include <boost/random/sobol.hpp>
#include <numeric>
#include <stdexcept>
#include <string>

#include "platform/WholeNumber.h"
#include "study/DesignEngine.h"
#include "study/MorrisDesign.h"
#include "study/SaltelliDesign.h"

namespace necksim {

namespace {
// Turns the text of --design into a checked request and makes the request's points as coordinates
// in the unit cube. ParseDesignRequest settles the kind and the counts; UnitSample then checks the
// full size against the number of parameters and hands over to the generator for the kind, some
// here and some in the saltelli and morris code. Each generator seeds its own engine, so the same
// request, dimensions and seed give the same numbers. The order of the draws is therefore part of
// the result: reordering a loop changes existing designs. Bad input ends in std::invalid_argument.
[[noreturn]] void Fail(std::string_view text, const std::string& why) {
  throw std::invalid_argument("--design '" + std::string(text) + "': " + why);
}

// Fills the array front to back, so the first d draws are point 0. With the same seed and d, a
// larger N begins with the points of a smaller one.
std::vector<double> RandomSample(std::size_t n, std::size_t d, std::uint64_t seed) {
  TDesignEngine engine(seed);
  std::vector<double> u(n * d);
  for (double& x : u) x = UnitDouble(engine);
  return u;
}

// Works one coordinate at a time: shuffle the strata, then place each point within the stratum it
// received. With N = 4, stratum 2 and a draw of 0.5 the coordinate is (2 + 0.5) * 0.25 = 0.625,
// inside [0.5, 0.75).
std::vector<double> LatinHypercube(std::size_t n, std::size_t d, std::uint64_t seed) {
  TDesignEngine engine(seed);
  std::vector<double> u(n * d);
  std::vector<std::uint64_t> strata(n);
  const double width = 1.0 / static_cast<double>(n);
  const double below1 = std::nextafter(1.0, 0.0);
  for (std::size_t j = 0; j < d; ++j) {
    // Reset for each coordinate, so that a permutation depends on its own draws and not on the
    // previous shuffle.
    std::iota(strata.begin(), strata.end(), std::uint64_t{0});
    // The test sees i before the decrement and the body after it: for N = 3 the body runs with i =
    // 2 and then 1. Place 0 needs no swap, and N = 1 draws nothing here.
    for (std::size_t i = n; i-- > 1;) std::swap(strata[i], strata[BoundedIndex(engine, i + 1)]);
    for (std::size_t i = 0; i < n; ++i) {
      const double k = static_cast<double>(strata[i]);
      // Rounding may carry (k + v) / N onto the next stratum's edge; the point is kept inside
      // its own stratum [k/N, (k+1)/N).
      const double low = k * width, high = std::nextafter((k + 1) * width, 0.0);
      // The clamp keeps the point in its stratum, and the outer min holds the coordinate below 1
      // in the last stratum too.
      u[i * d + j] = std::min(std::clamp((k + UnitDouble(engine)) * width, low, high), below1);
    }
  }
  return u;
}

std::vector<double> Sobol(std::size_t n, std::size_t d, std::uint64_t seed, bool scramble) {
  boost::random::sobol sequence(d);
  // Zero words leave the sequence unchanged under XOR, so the plain and the scrambled design share
  // the loop below.
  std::vector<std::uint64_t> shift(d, 0);
  if (scramble) {
    TDesignEngine engine(seed);
    for (std::uint64_t& word : shift) word = engine();
  }
  std::vector<double> u(n * d);
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < d; ++j) {
      // Each call yields the next coordinate of the current point, so the points must be the outer
      // loop and the dimensions the inner one. One shift word serves a whole dimension, which
      // moves all its points alike. A word with just its top bit set becomes 2^52 after the shift
      // by 11, and so 0.5.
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
    case TDesignKind::Saltelli:
      return "saltelli";
    case TDesignKind::Morris:
      return "morris";
  }
  // Reached only by a value outside the enumerators.
  return "";
}

namespace {
constexpr std::string_view Kinds = "random, lhs, sobol, saltelli or morris";

// Checks that `count` is a whole number; ranges are left to the caller. `text` is the full option,
// quoted in the error, and `what` names the part that was wrong.
std::int64_t Count(std::string_view text, std::string_view count, std::string_view what) {
  const std::optional<std::int64_t> value = WholeNumber<std::int64_t>(count);
  if (!value) Fail(text, "malformed " + std::string(what) + " '" + std::string(count) + "'");
  return *value;
}

// The ":LEVELS[:CANDIDATES]" after a morris design's R.
void ParseMorrisTail(std::string_view text, std::string_view tail, TDesignRequest& request) {
  // Without a second colon substr takes the whole tail as the level count. For "morris:10:6:50"
  // the tail is "6:50", giving 6 levels and 50 candidates.
  const auto colon = tail.find(':');
  const std::int64_t levels = Count(text, tail.substr(0, colon), "level count");
  if (levels < 2 || levels > 100 || levels % 2 != 0)
    Fail(text,
         "a morris grid has an even number of levels from 2 to 100, not " + std::to_string(levels));
  // The range check above makes the narrowing to int lossless.
  request.Levels = static_cast<int>(levels);
  if (colon == std::string_view::npos) return;
  request.Candidates = Count(text, tail.substr(colon + 1), "candidate count");
  // Compares with request.Points, so the trajectory count must be parsed before this function is
  // called.
  if (request.Candidates < request.Points || request.Candidates > MaxMorrisCandidates)
    Fail(text, "morris candidates run from R to " + std::to_string(MaxMorrisCandidates));
}
}  // namespace

TDesignRequest ParseDesignRequest(std::string_view text) {
  const auto colon = text.find(':');
  if (colon == std::string_view::npos) Fail(text, "expected KIND:N (" + std::string(Kinds) + ")");
  const std::string_view kind = text.substr(0, colon);
  std::string_view count = text.substr(colon + 1), tail;
  TDesignRequest request;
  if (kind == "random")
    request.Kind = TDesignKind::Random;
  else if (kind == "lhs")
    request.Kind = TDesignKind::Lhs;
  else if (kind == "sobol")
    request.Kind = TDesignKind::Sobol;
  else if (kind == "saltelli")
    request.Kind = TDesignKind::Saltelli;
  else if (kind == "morris")
    request.Kind = TDesignKind::Morris;
  else
    Fail(text, "unknown design '" + std::string(kind) + "' (" + std::string(Kinds) + ")");
  // Only morris takes further fields, so only here is the count cut at the next colon.
  if (request.Kind == TDesignKind::Morris) {
    const auto next = count.find(':');
    if (next != std::string_view::npos)
      tail = count.substr(next + 1), count = count.substr(0, next);
  }
  request.Points = Count(text, count, "point count");
  if (request.Points < 1) Fail(text, "a design needs at least 1 point");
  // Bounds N alone. For saltelli and morris the total also depends on the number of parameters,
  // which is not known yet; UnitSample checks it.
  if (request.Points > MaxDesignPoints)
    Fail(text, "over the design's limit of " + std::to_string(MaxDesignPoints) + " points");
  if (request.Kind == TDesignKind::Morris && !tail.empty()) ParseMorrisTail(text, tail, request);
  return request;
}

// With 3 parameters, saltelli:100 has 100 * 5 = 500 points and morris:10 has 10 * 4 = 40.
std::int64_t DesignPointCount(const TDesignRequest& request, std::size_t dimensions) {
  const auto k = static_cast<std::int64_t>(dimensions);
  switch (request.Kind) {
    case TDesignKind::Saltelli:
      return request.Points * (k + 2);
    case TDesignKind::Morris:
      return request.Points * (k + 1);
    default:
      return request.Points;
  }
}

std::vector<std::string> DesignLabelNames(TDesignKind kind) {
  if (kind == TDesignKind::Saltelli) return {"matrix"};
  if (kind == TDesignKind::Morris) return {"trajectory", "step"};
  return {};
}

std::vector<std::string> DesignLabelTexts(const TDesignRequest& request, std::size_t dimensions,
                                          std::int64_t point) {
  // A morris trajectory over k parameters has k + 1 consecutive points. With 3 parameters point 9
  // is step 1 of trajectory 2, both counted from 0.
  const auto steps = static_cast<std::int64_t>(dimensions) + 1;
  if (request.Kind == TDesignKind::Saltelli) return {SaltelliMatrix(point, request.Points)};
  if (request.Kind == TDesignKind::Morris)
    return {std::to_string(point / steps), std::to_string(point % steps)};
  return {};
}

std::vector<double> UnitSample(const TDesignRequest& request, std::size_t dimensions,
                               std::uint64_t seed, bool scramble) {
  const auto n = static_cast<std::size_t>(request.Points);
  if (scramble && request.Kind != TDesignKind::Sobol && request.Kind != TDesignKind::Saltelli)
    throw std::invalid_argument("--scramble: only a sobol or saltelli design is scrambled");
  // Divided rather than multiplied, so that a huge N cannot overflow.
  const std::int64_t per =
      request.Kind == TDesignKind::Saltelli ? static_cast<std::int64_t>(dimensions) + 2
      : request.Kind == TDesignKind::Morris ? static_cast<std::int64_t>(dimensions) + 1
                                            : 1;
  // `per` is the points made for each unit of N, the same factor as in DesignPointCount, and the
  // two must stay in step. With 8 parameters saltelli has 10, so N may reach 100000.
  if (request.Points > MaxDesignPoints / per)
    throw std::invalid_argument("--design " + std::string(DesignKindName(request.Kind)) + ":" +
                                std::to_string(request.Points) + ": " + std::to_string(per) +
                                " points per row over " + std::to_string(dimensions) +
                                " parameters pass the design's limit of " +
                                std::to_string(MaxDesignPoints) + " points");
  switch (request.Kind) {
    case TDesignKind::Random:
      return RandomSample(n, dimensions, seed);
    case TDesignKind::Lhs:
      return LatinHypercube(n, dimensions, seed);
    case TDesignKind::Sobol:
      // Checked before the generator is built, since Boost's direction numbers cover no more
      // dimensions than this.
      if (dimensions > MaxSobolDimensions)
        throw std::invalid_argument("--design: a sobol design has at most " +
                                    std::to_string(MaxSobolDimensions) + " parameters");
      if (dimensions == 0) return {};
      return Sobol(n, dimensions, seed, scramble);
    case TDesignKind::Saltelli:
      // A saltelli design uses two sequence dimensions for each parameter, which halves the limit:
      // 3667 / 2 gives 1833 parameters.
      if (2 * dimensions > MaxSobolDimensions)
        throw std::invalid_argument("--design: a saltelli design has at most " +
                                    std::to_string(MaxSobolDimensions / 2) + " parameters");
      // Without parameters there are no coordinates to make, so the generator is not called with
      // zero dimensions.
      if (dimensions == 0) return {};
      return SaltelliUnitSample(request.Points, dimensions, seed, scramble);
    case TDesignKind::Morris:
      if (dimensions == 0) return {};
      return MorrisUnitSample(request.Points, request.Levels, request.Candidates, dimensions, seed);
  }
  return {};
}

}  // namespace necksim
