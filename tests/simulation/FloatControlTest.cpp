// SPDX-License-Identifier: GPL-3.0-or-later
// A press gives the same bits whatever floating-point control its thread had, and gives the
// thread's control back as it was.
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "display/ChartSeries.h"
#include "platform/Arithmetic.h"
#include "simulation/Commands.h"
#include "simulation/Program.h"

namespace necksim {
namespace {

struct TOutcome {
  std::vector<TPoint> LoadCurve;
  TRepeatRecord Repeat;
  unsigned short ControlWordAfter = 0;
  unsigned int MxcsrControlAfter = 0;
};

TOutcome DefaultRun() {
  auto program = std::make_unique<TProgram>();
  program->Board.SetDecimalSeparator('.');
  FormActivate(*program);
  for (TCommand command : {TCommand::Heterogeneity, TCommand::Curve, TCommand::Execute})
    EXPECT_EQ(Press(*program, command), std::nullopt);
  TOutcome outcome;
  program->Chart3().Series(Chart3Series::LoadCurve(1)).ForEachPoint([&](TPoint p) {
    outcome.LoadCurve.push_back(p);
  });
  outcome.Repeat = program->Presses.back().Run->Repeats.at(0);
  outcome.ControlWordAfter = X87ControlWord();
  outcome.MxcsrControlAfter = Mxcsr() & ~0x3Fu;
  return outcome;
}

struct TControlCase {
  const char* Name;
  unsigned short ControlWord;
  unsigned int Mxcsr;
};

class TFloatControlTest : public ::testing::TestWithParam<TControlCase> {};

TEST_P(TFloatControlTest, APressGivesTheSameBitsAndRestoresTheCallersControl) {
  const TOutcome reference = DefaultRun();
  TOutcome other;
  std::thread thread([&] {
    SetX87ControlWord(GetParam().ControlWord);
    unsigned int mxcsr = GetParam().Mxcsr;
    __asm__ __volatile__("ldmxcsr %0" : : "m"(mxcsr));
    other = DefaultRun();
  });
  thread.join();
  EXPECT_EQ(other.ControlWordAfter, GetParam().ControlWord);
  EXPECT_EQ(other.MxcsrControlAfter, GetParam().Mxcsr & ~0x3Fu);
  EXPECT_EQ(other.Repeat.LastCycle, reference.Repeat.LastCycle);
  EXPECT_EQ(other.Repeat.Elongation, reference.Repeat.Elongation);
  ASSERT_EQ(other.LoadCurve.size(), reference.LoadCurve.size());
  for (std::size_t i = 0; i < reference.LoadCurve.size(); ++i) {
    ASSERT_EQ(other.LoadCurve[i].X, reference.LoadCurve[i].X) << i;
    ASSERT_EQ(other.LoadCurve[i].Y, reference.LoadCurve[i].Y) << i;
  }
}

// 53-bit x87 precision (what some hosts set), rounding towards zero, and SSE flush-to-zero with
// denormals-are-zero and rounding down.
INSTANTIATE_TEST_SUITE_P(Table, TFloatControlTest,
                         ::testing::Values(TControlCase{"DoublePrecision", 0x027F, 0x1F80},
                                           TControlCase{"TowardZero", 0x0F7F, 0x1F80},
                                           TControlCase{"SseFlushAndRoundDown", 0x037F, 0xBFC0}),
                         [](const auto& testCase) { return std::string(testCase.param.Name); });

TEST(TFloatControlTest, DoublePrecisionInsideAPressChangesTheRun) {
  // The run is sensitive to the precision: 53-bit precision forced from the first repaint on,
  // inside the press's own control scope, changes the load curve.
  const TOutcome reference = DefaultRun();
  auto program = std::make_unique<TProgram>();
  program->Board.SetDecimalSeparator('.');
  FormActivate(*program);
  for (TCommand command : {TCommand::Heterogeneity, TCommand::Curve})
    ASSERT_EQ(Press(*program, command), std::nullopt);
  struct TDoublePrecisionHost final : TRepaintHost {
    void Repaint(const TProgress&) override { SetX87ControlWord(0x027F); }
  } host;
  const unsigned short before = X87ControlWord();
  ASSERT_EQ(Press(*program, TCommand::Execute, host), std::nullopt);
  EXPECT_EQ(X87ControlWord(), before);  // the press gives the caller's control back
  std::vector<TPoint> loadCurve;
  program->Chart3().Series(Chart3Series::LoadCurve(1)).ForEachPoint([&](TPoint p) {
    loadCurve.push_back(p);
  });
  bool same = loadCurve.size() == reference.LoadCurve.size();
  for (std::size_t i = 0; same && i < loadCurve.size(); ++i)
    same = loadCurve[i].X == reference.LoadCurve[i].X && loadCurve[i].Y == reference.LoadCurve[i].Y;
  EXPECT_FALSE(same);
}

}  // namespace
}  // namespace necksim
