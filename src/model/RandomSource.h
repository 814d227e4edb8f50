// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's own pseudo-random source: a 32-bit linear congruential generator, 0 at program
// start and never seeded, so the first press after every start gives the same profile.

#include <cstdint>

namespace necksim {

class TRandomSource {
 public:
  // state = state * 134775813 + 1 (mod 2^32); the result is state / 2^32, a value in [0, 1).
  double Draw() {
    State = State * 134775813u + 1u;
    return static_cast<double>(State) * 0x1p-32;
  }
  std::uint32_t State = 0;
};

}  // namespace necksim
