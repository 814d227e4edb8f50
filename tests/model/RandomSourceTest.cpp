// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/RandomSource.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace necksim {
namespace {

// Pins the generator's exact sequence: a new source starts at State 0, and each Draw first steps
// the 32-bit state, then returns it divided by 2^32. The step is state * 134775813 + 1, so 0 gives
// 1, then 134775814.
TEST(RandomSource, FirstDrawsAfterStart) {
  TRandomSource random;
  EXPECT_EQ(random.State, 0u);
  struct TDraw {
    double Value;
    std::uint32_t State;
  };
  const TDraw expected[] = {{0x1p-32, 1u},
                            {0.031379939522594213, 134775814u},
                            {0.8610484672244638, 3698175007u},
                            {0.20258096512407064, 870078620u}};
  for (const TDraw& draw : expected) {
    EXPECT_EQ(random.Draw(), draw.Value);
    EXPECT_EQ(random.State, draw.State);
  }
}

TEST(RandomSource, DrawIsTheStateOver2To32AfterTheStep) {
  TRandomSource random;
  random.State = 0xFFFFFFFFu;
  // (2^32 - 1) * 134775813 + 1 = -134775813 + 1 (mod 2^32).
  EXPECT_EQ(random.Draw(), 4160191484.0 / 4294967296.0);
  EXPECT_EQ(random.State, 4160191484u);
  // Scaling a 32-bit integer by a power of two is exact in double, so equality needs no tolerance.
  for (int i = 0; i < 10000; ++i) {
    const double value = random.Draw();
    ASSERT_GE(value, 0.0);
    ASSERT_LT(value, 1.0);
    ASSERT_EQ(value, static_cast<double>(random.State) * 0x1p-32);
  }
}

}  // namespace
}  // namespace necksim
