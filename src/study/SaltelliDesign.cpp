// SPDX-License-Identifier: GPL-3.0-or-later
#include "study/SaltelliDesign.h"

#include "study/UnitSample.h"

namespace necksim {

// Stacks the matrices A, B and AB1 .. ABk from one sample of twice the dimensions, and names a
// point's matrix from its number. Both functions rest on the same block order and must change
// together.
std::vector<double> SaltelliUnitSample(std::int64_t base, std::size_t dimensions,
                                       std::uint64_t seed, bool scramble) {
  const std::vector<double> pairs =
      UnitSample({TDesignKind::Sobol, base}, 2 * dimensions, seed, scramble);
  const auto n = static_cast<std::size_t>(base), k = dimensions;
  std::vector<double> u(n * (k + 2) * k);
  for (std::size_t i = 0; i < n; ++i) {
    const double* a = &pairs[i * 2 * k];
    const double* b = a + k;
    for (std::size_t j = 0; j < k; ++j) {
      u[i * k + j] = a[j];
      u[(n + i) * k + j] = b[j];
    }
    // With base 4 and k = 2, row 1 of m = 1 is point (2 + 1) * 4 + 1 = 13.
    for (std::size_t m = 0; m < k; ++m)
      for (std::size_t j = 0; j < k; ++j) u[((2 + m) * n + i) * k + j] = j == m ? b[j] : a[j];
  }
  return u;
}

std::string SaltelliMatrix(std::int64_t point, std::int64_t base) {
  // Point 13 at base 4 gives m = 3, hence "AB2".
  const std::int64_t m = point / base;
  if (m == 0) return "A";
  if (m == 1) return "B";
  return "AB" + std::to_string(m - 1);
}

}  // namespace necksim
