// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The material's relaxation-rate curve at the curve temperature and the command that builds it.

#include <array>
#include <cstdint>

namespace necksim {

class TBoard;
class TChart;

inline constexpr int MaxCurveLength = 2000;

struct TRelaxationCurve {
  // epsmax of the last press: the number of valid entries (may exceed what was rewritten when
  // that press failed, and may be <= 0).
  std::int32_t CurveLength = 0;
  // RelaxationTable[k], k = 1..2000: relaxation rate in 1/s at an elastic strain of k * 1e-5.
  // Entry 0 is 0. Entries above CurveLength keep what a longer curve left there.
  std::array<double, MaxCurveLength + 1> RelaxationTable{};

  // The entry at `index`; any index outside 0..2000 reads as 0, as entry 0 does (a negative
  // elastic strain, or a section other than the neck strained beyond the table).
  double Entry(std::int64_t index) const {
    return index >= 0 && index <= MaxCurveLength ? RelaxationTable[static_cast<std::size_t>(index)]
                                                 : 0.0;
  }
};

// The relaxation-curve command: clears Chart1 series 0 to 4, reads its ten cells, stores
// CurveLength at once, rebuilds RelaxationTable[1..epsmax] and draws the base curve, the curve
// with the anomaly and the three activation-energy estimates. An epsmax above 2000 is refused
// before CurveLength changes.
void BuildRelaxationCurve(const TBoard& board, TRelaxationCurve& curve, TChart& chart1);

}  // namespace necksim
