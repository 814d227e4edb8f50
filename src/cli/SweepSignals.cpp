// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/SweepSignals.h"

#include <signal.h>

#include <atomic>

namespace necksim {

namespace {
// Counts SIGINTs in a process-wide atomic while a TSweepInterrupts lives; the sweep's watch polls
// it through Count.
std::atomic<int> Interrupts{0};
static_assert(std::atomic<int>::is_always_lock_free, "the handler needs a lock-free counter");
// A single slot, so two instances must not overlap.
struct sigaction Previous;

extern "C" void CountInterrupt(int) {
  Interrupts.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace

TSweepInterrupts::TSweepInterrupts() {
  Interrupts.store(0);
  struct sigaction action {};
  action.sa_handler = CountInterrupt;
  sigemptyset(&action.sa_mask);
  // Restarts interrupted system calls, where they would otherwise fail with EINTR.
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, &Previous);
}

TSweepInterrupts::~TSweepInterrupts() {
  sigaction(SIGINT, &Previous, nullptr);
}

int TSweepInterrupts::Count() {
  return Interrupts.load(std::memory_order_relaxed);
}

}  // namespace necksim
