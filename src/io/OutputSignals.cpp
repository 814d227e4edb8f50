// SPDX-License-Identifier: GPL-3.0-or-later
#include "io/OutputSignals.h"

#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>

namespace necksim {

namespace {
// One output at a time holds temporaries: at most one per file of a directory output.
constexpr int SlotCount = 32;
char Slots[SlotCount][PATH_MAX];
// Set by the thread that claims a slot, cleared by the one that releases it, read by the signal
// handlers: atomics, lock-free and so safe in a handler, order the path's copy before the mark.
std::atomic<int> SlotUsed[SlotCount];
static_assert(std::atomic<int>::is_always_lock_free);

volatile sig_atomic_t Interrupted = 0;
volatile sig_atomic_t OutputPhase = 0;
volatile sig_atomic_t Cancelled = 0;

void RemoveTemporaries() {
  for (int slot = 0; slot < SlotCount; ++slot)
    if (SlotUsed[slot].load(std::memory_order_acquire)) ::unlink(Slots[slot]);
}

extern "C" void OnInterrupt(int) {
  Interrupted = 1;
  if (OutputPhase) Cancelled = 1;
}

extern "C" void OnTerminate(int signal) {
  RemoveTemporaries();
  // Ends by the signal itself, so that the parent sees the conventional status (128 + 15).
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

sigset_t OutputSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  return set;
}
}  // namespace

void InstallOutputSignalHandlers() {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  sigaddset(&action.sa_mask, SIGINT);
  sigaddset(&action.sa_mask, SIGTERM);
  action.sa_flags = 0;  // no SA_RESTART: a write blocked on a pipe returns EINTR
  // A signal ignored from the start stays ignored, as for any program started in the background
  // of a script or under nohup.
  const auto install = [&](int signal, void (*handler)(int)) {
    struct sigaction previous {};
    if (::sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) return;
    action.sa_handler = handler;
    ::sigaction(signal, &action, nullptr);
  };
  install(SIGINT, OnInterrupt);
  install(SIGTERM, OnTerminate);
}

bool InterruptRequested() {
  return Interrupted != 0;
}

void BeginOutputPhase() {
  OutputPhase = 1;
}

bool WritesCancelled() {
  return Cancelled != 0;
}

int RegisterTemporary(const char* path) {
  if (std::strlen(path) >= PATH_MAX) return -1;
  // A sweep's threads register their point files at the same time; the handlers read the table
  // without the lock, a slot only once it is marked used.
  static std::mutex claiming;
  const std::lock_guard lock(claiming);
  for (int slot = 0; slot < SlotCount; ++slot) {
    if (SlotUsed[slot].load(std::memory_order_relaxed)) continue;
    std::strcpy(Slots[slot], path);
    SlotUsed[slot].store(1, std::memory_order_release);  // only now may a handler read the slot
    return slot;
  }
  return -1;
}

void ReleaseTemporary(int slot) {
  if (slot >= 0 && slot < SlotCount) SlotUsed[slot].store(0, std::memory_order_release);
}

TOutputSignalBlock::TOutputSignalBlock() {
  const sigset_t block = OutputSignals();
  ::pthread_sigmask(SIG_BLOCK, &block, &Saved);
}

TOutputSignalBlock::~TOutputSignalBlock() {
  ::pthread_sigmask(SIG_SETMASK, &Saved, nullptr);
}

}  // namespace necksim
