// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The points of a sampling design in the unit cube [0, 1)^d, before any distribution: N points
// of d coordinates, made once and in full, so that a point's coordinates do not depend on which
// points a shard or a worker computes.

#include <cstdint>
#include <string_view>
#include <vector>

namespace necksim {

enum class TDesignKind { Random, Lhs, Sobol };

// The largest design a study accepts. Its unit sample is held in memory, 8 bytes per coordinate.
inline constexpr std::int64_t MaxDesignPoints = 1'000'000;
// The dimensions of Boost's Sobol direction numbers (Joe and Kuo).
inline constexpr std::size_t MaxSobolDimensions = 3667;

struct TDesignSpec {
  TDesignKind Kind = TDesignKind::Random;
  std::int64_t Points = 0;  // 1 .. MaxDesignPoints
};

// "random:N", "lhs:N" or "sobol:N" as given to --design. Throws std::invalid_argument with a
// one-line message for an unknown kind, a malformed N, N = 0 or N > MaxDesignPoints.
TDesignSpec ParseDesignSpec(std::string_view text);
std::string_view DesignKindName(TDesignKind kind);

// The N x d coordinates, point after point (coordinate j of point i at i * d + j):
// - random: independent draws from the design engine seeded with `seed`, point after point;
// - lhs: for each coordinate in turn a random permutation of the N strata (Fisher-Yates from
//   the last place down) and then one uniform draw inside the stratum for each point, so that
//   each stratum [k/N, (k+1)/N) of each coordinate holds exactly one point;
// - sobol: Boost's Sobol sequence (64-bit, Gray-code order, its all-zeros first point left out,
//   as Boost's generator does), unscrambled; with `scramble` a random digital shift: each
//   coordinate's 64 bits XORed with one word per dimension drawn from the engine seeded with
//   `seed`.
// `scramble` is for sobol only (std::invalid_argument otherwise), as is d <= MaxSobolDimensions.
std::vector<double> UnitSample(const TDesignSpec& spec, std::size_t dimensions, std::uint64_t seed,
                               bool scramble);

}  // namespace necksim
