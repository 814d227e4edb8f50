// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Saltelli scheme for Sobol indices: two base matrices A and B of N points each in the unit
// cube [0, 1)^k, taken side by side from one 2k-dimensional Sobol sequence (A its first k
// coordinates, B its last k), and for each parameter j the matrix AB_j, A with its column j taken
// from B. The N * (k + 2) points come matrix after matrix: A, B, AB1 .. ABk (j in --vary order),
// row i of each matrix at point m * N + i, so that the analysis pairs rows by their place in
// their matrix.

#include <cstdint>
#include <string>
#include <vector>

namespace necksim {

// The unit coordinates, point after point (coordinate j of point p at p * k + j). `scramble`
// shifts the Sobol sequence digitally with words from the design engine seeded with `seed`, as a
// sobol design does; unscrambled, the seed changes nothing.
std::vector<double> SaltelliUnitSample(std::int64_t base, std::size_t dimensions,
                                       std::uint64_t seed, bool scramble);

// "A", "B" or "AB<j+1>": the matrix of point `point` of a design of `base` rows per matrix.
std::string SaltelliMatrix(std::int64_t point, std::int64_t base);

}  // namespace necksim
