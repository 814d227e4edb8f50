// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Morris trajectories for elementary effects: r trajectories of k + 1 points on a grid of p
// levels per parameter (p even, 2 .. 100). The levels sit at the unit coordinates
// (l + 1/2) / p, l = 0 .. p - 1, the middles of p equal strata, so that every distribution
// (also an unbounded normal) gives each level a finite value. Each step moves one parameter by
// Delta = 1/2 (p/2 levels), up from the lower half of the levels and down from the upper half,
// so every level is reached and every step stays on the grid. A trajectory starts at a random
// level of each parameter and moves the parameters in a random order. Point t * (k + 1) + s is
// step s (0 = the start) of trajectory t.
//
// With `candidates` > r the design spreads the trajectories out: it draws that many and keeps
// the r chosen greedily, each time dropping the one whose loss reduces the sum of the pairwise
// distances least (the distance of two trajectories being the sum of the Euclidean distances
// between their points).

#include <cstdint>
#include <vector>

namespace necksim {

// The unit step of every elementary effect.
inline constexpr double MorrisDelta = 0.5;

// Unit coordinates, point after point (coordinate j of point p at p * k + j), from the design
// engine seeded with `seed`. `candidates` is 0 (no spreading) or at least `trajectories`.
std::vector<double> MorrisUnitSample(std::int64_t trajectories, int levels, std::int64_t candidates,
                                     std::size_t dimensions, std::uint64_t seed);

}  // namespace necksim
