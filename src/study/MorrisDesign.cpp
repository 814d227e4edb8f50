// SPDX-License-Identifier: GPL-3.0-or-later
#include "study/MorrisDesign.h"

#include <cmath>
#include <numeric>

#include "study/DesignEngine.h"

namespace necksim {

namespace {
// One trajectory's (k + 1) x k coordinates.
std::vector<double> Trajectory(TDesignEngine& engine, int levels, std::size_t k) {
  const auto p = static_cast<std::uint64_t>(levels);
  std::vector<std::uint64_t> level(k);
  // The order of the draws (levels first, then the shuffle) is part of the result: changing it
  // gives other points for the same seed.
  for (std::uint64_t& l : level) l = BoundedIndex(engine, p);
  std::vector<std::size_t> order(k);
  std::iota(order.begin(), order.end(), std::size_t{0});
  // A Fisher-Yates shuffle from the back: place i swaps with a drawn place up to and including i.
  for (std::size_t i = k; i-- > 1;) std::swap(order[i], order[BoundedIndex(engine, i + 1)]);
  std::vector<double> u((k + 1) * k);
  const auto at = [&](std::uint64_t l) {
    // With p = 4 the levels 0 to 3 sit at 0.125, 0.375, 0.625 and 0.875.
    return (static_cast<double>(l) + 0.5) / static_cast<double>(p);
  };
  for (std::size_t j = 0; j < k; ++j) u[j] = at(level[j]);
  for (std::size_t s = 1; s <= k; ++s) {
    const std::size_t moved = order[s - 1];
    // With p = 4 the levels 0, 1, 2, 3 go to 2, 3, 0, 1. The levels are unsigned, so the test also
    // keeps the subtraction from wrapping.
    level[moved] = level[moved] < p / 2 ? level[moved] + p / 2 : level[moved] - p / 2;
    // The whole row is written, and it differs from row s - 1 only in the coordinate `moved`.
    for (std::size_t j = 0; j < k; ++j) u[s * k + j] = at(level[j]);
  }
  return u;
}

double Distance(const std::vector<double>& a, const std::vector<double>& b, std::size_t k) {
  double sum = 0;
  // The number of points, k + 1; every point of a is paired with every point of b, not just those
  // at the same step.
  const std::size_t steps = a.size() / k;
  for (std::size_t s = 0; s < steps; ++s)
    for (std::size_t t = 0; t < steps; ++t) {
      double square = 0;
      for (std::size_t j = 0; j < k; ++j) {
        const double d = a[s * k + j] - b[t * k + j];
        square += d * d;
      }
      sum += std::sqrt(square);
    }
  return sum;
}
}  // namespace

std::vector<double> MorrisUnitSample(std::int64_t trajectories, int levels, std::int64_t candidates,
                                     std::size_t dimensions, std::uint64_t seed) {
  TDesignEngine engine(seed);
  // Candidates of 0 draws just the trajectories asked for, and the dropping below is skipped.
  const auto drawn =
      static_cast<std::size_t>(candidates > trajectories ? candidates : trajectories);
  std::vector<std::vector<double>> pool;
  pool.reserve(drawn);
  for (std::size_t t = 0; t < drawn; ++t) pool.push_back(Trajectory(engine, levels, dimensions));
  std::vector<bool> kept(drawn, true);
  if (drawn > static_cast<std::size_t>(trajectories)) {
    // Each pair is computed once and mirrored; the diagonal stays 0, so a trajectory adds nothing
    // to its own sum.
    std::vector<double> distance(drawn * drawn, 0.0);
    for (std::size_t a = 0; a < drawn; ++a)
      for (std::size_t b = a + 1; b < drawn; ++b)
        distance[a * drawn + b] = distance[b * drawn + a] = Distance(pool[a], pool[b], dimensions);
    // Drops, one at a time, the trajectory nearest to the rest (the smallest sum of distances
    // to those still kept); ties go to the first such trajectory, so the choice is fixed.
    for (std::size_t left = drawn; left > static_cast<std::size_t>(trajectories); --left) {
      // The index `drawn` means that no candidate has been seen yet.
      std::size_t worst = drawn;
      double least = 0;
      for (std::size_t a = 0; a < drawn; ++a) {
        if (!kept[a]) continue;
        double sum = 0;
        for (std::size_t b = 0; b < drawn; ++b)
          if (kept[b]) sum += distance[a * drawn + b];
        if (worst == drawn || sum < least) worst = a, least = sum;
      }
      kept[worst] = false;
    }
  }
  // Kept trajectories follow each other in the order drawn, closing the gaps of the dropped ones.
  std::vector<double> u;
  u.reserve(static_cast<std::size_t>(trajectories) * (dimensions + 1) * dimensions);
  for (std::size_t t = 0; t < drawn; ++t)
    if (kept[t]) u.insert(u.end(), pool[t].begin(), pool[t].end());
  return u;
}

}  // namespace necksim
