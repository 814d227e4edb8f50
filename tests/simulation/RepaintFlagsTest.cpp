// SPDX-License-Identifier: GPL-3.0-or-later
// The per-cycle repaint runs with the status flags saved: flags the window's painting raises
// leave the run as it is without a window.

#include <cfenv>

#include "SimulationFixture.h"

namespace necksim::testing {
namespace {

// Raises every fault flag in each repaint.
class TFaultingHost final : public TRepaintHost {
 public:
  void Repaint(const TProgress&) override {
    std::feraiseexcept(FE_DIVBYZERO | FE_OVERFLOW | FE_INVALID);
  }
};

using TRepaintFlagsTest = TSimulationTest;

TEST_F(TRepaintFlagsTest, FlagsRaisedByThePaintingDoNotFaultTheRun) {
  PrepareStores();
  TFaultingHost host;
  ASSERT_EQ(necksim::Press(*Program, TCommand::Execute, host), std::nullopt);
  const TRepeatRecord& repeat = LastRun().Repeats.at(0);
  EXPECT_EQ(repeat.LastCycle, 1400);
  EXPECT_EQ(repeat.Elongation, 0.09022440000000194);
  EXPECT_EQ(Series(3, 1).Last().Y, 1169.2357535978877);
}

}  // namespace
}  // namespace necksim::testing
