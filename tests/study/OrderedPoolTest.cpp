// SPDX-License-Identifier: GPL-3.0-or-later
// The ordered worker pool: outcomes in point order whatever order the threads finish in, never
// more than the reorder buffer ahead, a stop request that lets the running points finish or ends
// them, and a point's exception kept as its outcome.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "study/OrderedPool.h"

namespace necksim {
namespace {

using namespace std::chrono_literals;

TPointOutcome Numbered(std::int64_t k) {
  TPointOutcome outcome;
  outcome.Rows.push_back({TResultValue(k)});
  return outcome;
}

// Stops on request at the level given once `started` is set.
class TStopWhen final : public TPoolWatch {
 public:
  TStopWhen(const std::atomic<bool>& started, TStopLevel level) : Started(started), Level(level) {}
  TStopLevel StopRequest() override { return Started.load() ? Level : TStopLevel::None; }
  std::chrono::milliseconds PollInterval() const override { return 5ms; }

 private:
  const std::atomic<bool>& Started;
  TStopLevel Level;
};

TEST(TOrderedPoolTest, HandsOutcomesBackInPointOrderWithinTheReorderBuffer) {
  for (const int jobs : {1, 3, 8}) {
    std::atomic<std::int64_t> highest = -1;
    std::atomic<std::int64_t> taken = 0;
    std::vector<std::int64_t> order;
    TPoolWatch watch;
    const TPoolResult result = RunOrderedPool(
        100, jobs,
        [&](std::int64_t k, const std::atomic<bool>&) {
          // The early points are the slow ones, so later ones finish first.
          std::this_thread::sleep_for(std::chrono::microseconds((100 - k) * 20));
          std::int64_t seen = highest.load();
          while (k > seen && !highest.compare_exchange_weak(seen, k)) {
          }
          EXPECT_LT(k, taken.load() + ReorderCapacity(jobs)) << jobs << " threads";
          return Numbered(k);
        },
        [&](std::int64_t k, TPointOutcome&& outcome) {
          EXPECT_EQ(std::get<std::int64_t>(outcome.Rows.at(0).at(0)), k);
          order.push_back(k);
          ++taken;
          return true;
        },
        watch);
    EXPECT_EQ(result.Taken, 100);
    EXPECT_FALSE(result.Stopped);
    ASSERT_EQ(order.size(), 100U);
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
  }
}

TEST(TOrderedPoolTest, AStopRequestTakesNoNewPointsOrAlsoEndsTheRunningOnes) {
  struct TCase {
    TStopLevel Level;
    bool RunningEnded;
  };
  for (const TCase& c :
       {TCase{TStopLevel::TakeNoMore, false}, TCase{TStopLevel::EndRunning, true}}) {
    std::atomic<bool> sawStop = false, started = false;
    // The stop is requested once point 4 runs, whatever the threads' timing.
    TStopWhen watch(started, c.Level);
    const TPoolResult result = RunOrderedPool(
        1000, 2,
        [&](std::int64_t k, const std::atomic<bool>& stop) {
          if (k == 4) started = true;
          // Point 4 runs until it is told to end, or for 300 ms.
          for (int i = 0; k == 4 && i < 300 && !stop.load(); ++i) std::this_thread::sleep_for(1ms);
          if (k == 4 && stop.load()) sawStop = true;
          return Numbered(k);
        },
        [](std::int64_t, TPointOutcome&&) { return true; }, watch);
    EXPECT_TRUE(result.Stopped);
    // Point 4 was running when the stop came: with TakeNoMore it finished and was taken.
    EXPECT_GE(result.Taken, c.RunningEnded ? 4 : 5);
    EXPECT_LT(result.Taken, 1000);
    EXPECT_EQ(sawStop.load(), c.RunningEnded);
  }
}

TEST(TOrderedPoolTest, TakeCanStopTheRunAndAPointsExceptionIsItsOutcome) {
  TPoolWatch watch;
  std::int64_t last = -1;
  bool fatal = false;
  const TPoolResult result = RunOrderedPool(
      50, 4,
      [](std::int64_t k, const std::atomic<bool>&) {
        if (k == 7) throw std::runtime_error("no memory for point 7");
        return Numbered(k);
      },
      [&](std::int64_t k, TPointOutcome&& outcome) {
        last = k;
        fatal = static_cast<bool>(outcome.Fatal);
        return !outcome.Fatal;
      },
      watch);
  EXPECT_TRUE(result.Stopped);
  EXPECT_EQ(result.Taken, 8);
  EXPECT_EQ(last, 7);
  EXPECT_TRUE(fatal);
}

TEST(TOrderedPoolTest, AnExceptionFromTheWatchEndsTheRunAndPropagates) {
  class TThrowing final : public TPoolWatch {
   public:
    TStopLevel StopRequest() override { throw std::runtime_error("KeyboardInterrupt"); }
  } watch;
  std::atomic<int> started = 0;
  EXPECT_THROW(RunOrderedPool(
                   1000, 2,
                   [&](std::int64_t k, const std::atomic<bool>&) {
                     ++started;
                     return Numbered(k);
                   },
                   [](std::int64_t, TPointOutcome&&) { return true; }, watch),
               std::runtime_error);
  EXPECT_LT(started.load(), 1000);
}

TEST(TOrderedPoolTest, NoPointsNoThreads) {
  TPoolWatch watch;
  const TPoolResult result = RunOrderedPool(
      0, 4, [](std::int64_t k, const std::atomic<bool>&) { return Numbered(k); },
      [](std::int64_t, TPointOutcome&&) { return true; }, watch);
  EXPECT_EQ(result.Taken, 0);
}

}  // namespace
}  // namespace necksim
