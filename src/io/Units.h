// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The conversion from the program's kG to SI, for the outputs that give both.

namespace necksim {

// 1 kG = 9.80665 N exactly; so 1 kG/mm² = 9.80665 MPa.
inline constexpr double NewtonsPerKilogramForce = 9.80665;

}  // namespace necksim
