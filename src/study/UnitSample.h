// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The points of a sampling design in the unit cube [0, 1)^d, before any distribution: N points
// of d coordinates, made once and in full, so that a point's coordinates do not depend on which
// points a shard or a worker computes.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace necksim {

// The sampling designs, and the designs of the sensitivity analyses (SaltelliDesign.h,
// MorrisDesign.h), whose points are also unit coordinates mapped through the distributions.
enum class TDesignKind { Random, Lhs, Sobol, Saltelli, Morris };

// The largest design a study accepts. Its unit sample is held in memory, 8 bytes per coordinate.
inline constexpr std::int64_t MaxDesignPoints = 1'000'000;
// The dimensions of Boost's Sobol direction numbers (Joe and Kuo).
inline constexpr std::size_t MaxSobolDimensions = 3667;

// The most candidate trajectories a spread Morris design draws (its choice compares every pair).
inline constexpr std::int64_t MaxMorrisCandidates = 1000;

struct TDesignRequest {
  TDesignKind Kind = TDesignKind::Random;
  // The points; for saltelli the rows N of each matrix, for morris the trajectories r.
  std::int64_t Points = 0;      // 1 .. MaxDesignPoints
  int Levels = 4;               // morris: the grid's levels p, even, 2 .. 100
  std::int64_t Candidates = 0;  // morris: trajectories drawn to spread them out (0: none)
};

// "random:N", "lhs:N", "sobol:N", "saltelli:N" or "morris:R[:LEVELS[:CANDIDATES]]" as given to
// --design. Throws std::invalid_argument with a one-line message for an unknown kind, a
// malformed number, N = 0 or N > MaxDesignPoints, levels that are odd or outside 2 .. 100, or
// candidates below R or over MaxMorrisCandidates.
TDesignRequest ParseDesignRequest(std::string_view text);
std::string_view DesignKindName(TDesignKind kind);

// The points of the design over d parameters: N for a sampling design, N * (d + 2) for saltelli,
// R * (d + 1) for morris.
std::int64_t DesignPointCount(const TDesignRequest& request, std::size_t dimensions);
// The columns that say where a point sits in its design, for the analysis: none for a sampling
// design, "matrix" for saltelli, "trajectory" and "step" for morris; and their texts at `point`.
std::vector<std::string> DesignLabelNames(TDesignKind kind);
std::vector<std::string> DesignLabelTexts(const TDesignRequest& request, std::size_t dimensions,
                                          std::int64_t point);

// The N x d coordinates, point after point (coordinate j of point i at i * d + j):
// - random: independent draws from the design engine seeded with `seed`, point after point;
// - lhs: for each coordinate in turn a random permutation of the N strata (Fisher-Yates from
//   the last place down) and then one uniform draw inside the stratum for each point, so that
//   each stratum [k/N, (k+1)/N) of each coordinate holds exactly one point;
// - sobol: Boost's Sobol sequence (64-bit, Gray-code order, its all-zeros first point left out,
//   as Boost's generator does), unscrambled; with `scramble` a random digital shift: each
//   coordinate's 64 bits XORed with one word per dimension drawn from the engine seeded with
//   `seed`.
// - saltelli and morris: as SaltelliDesign.h and MorrisDesign.h say.
// `scramble` is for sobol and saltelli only (std::invalid_argument otherwise), as is
// d <= MaxSobolDimensions (2d for saltelli); the whole design must stay within MaxDesignPoints.
std::vector<double> UnitSample(const TDesignRequest& request, std::size_t dimensions,
                               std::uint64_t seed, bool scramble);

}  // namespace necksim
