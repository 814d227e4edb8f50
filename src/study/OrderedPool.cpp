// SPDX-License-Identifier: GPL-3.0-or-later
#include "study/OrderedPool.h"

#include <algorithm>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <optional>
#include <thread>

namespace necksim {

namespace {
// The state the workers share with the calling thread.
class TPoolState {
 public:
  TPoolState(std::int64_t count, int jobs)
      : Count(count), Capacity(ReorderCapacity(jobs)), Buffer(static_cast<std::size_t>(Capacity)) {}

  // Worker `index`: takes the next point while the buffer has room for it.
  template <class Compute>
  void Work(int index, const Compute& compute) {
    for (;;) {
      std::int64_t k = 0;
      {
        std::unique_lock lock(Mutex);
        Space.wait(lock, [&] {
          return StopTaking || index >= Workers || Next >= Count || Next < Taken + Capacity;
        });
        if (StopTaking || index >= Workers || Next >= Count) return;
        k = Next++;
      }
      TPointOutcome outcome;
      try {
        outcome = compute(k, StopRunning);
      } catch (...) {
        outcome = {};
        outcome.Fatal = std::current_exception();
      }
      {
        std::lock_guard lock(Mutex);
        Slot(k) = std::move(outcome);
      }
      Ready.notify_one();
    }
  }

  // The next outcome in order, waiting at most `wait`; none when it is not there yet.
  std::optional<TPointOutcome> TakeNext(std::chrono::milliseconds wait) {
    std::unique_lock lock(Mutex);
    Ready.wait_for(lock, wait, [&] { return Slot(Taken).has_value(); });
    std::optional<TPointOutcome> outcome;
    if (Slot(Taken)) {
      outcome = std::move(Slot(Taken));
      Slot(Taken).reset();
    }
    return outcome;
  }

  void Advance() {
    {
      std::lock_guard lock(Mutex);
      ++Taken;
    }
    Space.notify_all();
  }

  // Workers from `workers` on end after the point they hold.
  void Limit(int workers) {
    {
      std::lock_guard lock(Mutex);
      Workers = workers;
    }
    Space.notify_all();
  }

  void Stop(TStopLevel level) {
    if (level == TStopLevel::None) return;
    {
      std::lock_guard lock(Mutex);
      StopTaking = true;
    }
    if (level == TStopLevel::EndRunning) StopRunning = true;
    Space.notify_all();
  }

  // Every point started has been taken: nothing more will come after a stop.
  bool Drained() {
    std::lock_guard lock(Mutex);
    return StopTaking && Taken == Next;
  }

  std::int64_t TakenCount() {
    std::lock_guard lock(Mutex);
    return Taken;
  }

  // Read by every running press once a cycle: on a cache line of its own, away from the mutex
  // and counters the threads write at every point.
  alignas(64) std::atomic<bool> StopRunning = false;

 private:
  std::optional<TPointOutcome>& Slot(std::int64_t k) {
    return Buffer[static_cast<std::size_t>(k % Capacity)];
  }

  const std::int64_t Count;
  const std::int64_t Capacity;
  std::mutex Mutex;
  std::condition_variable Ready, Space;
  std::vector<std::optional<TPointOutcome>> Buffer;
  std::int64_t Next = 0, Taken = 0;
  int Workers = std::numeric_limits<int>::max();
  bool StopTaking = false;
};

// The threads, stopped and joined on every way out.
class TThreads {
 public:
  explicit TThreads(TPoolState& state) : State(state) {}
  TThreads(const TThreads&) = delete;
  TThreads& operator=(const TThreads&) = delete;
  ~TThreads() {
    State.Stop(TStopLevel::EndRunning);
    Join();
  }
  // Starts `count` threads running body(index); returns how many started before the system
  // refused one (`why` then says why), passing the refusal on when none did.
  template <class Body>
  int Start(int count, const Body& body, std::optional<std::system_error>& why) {
    Threads.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
      try {
        Threads.emplace_back(body, i);
      } catch (const std::system_error& error) {
        if (Threads.empty()) throw;
        why = error;
        break;
      }
    }
    return static_cast<int>(Threads.size());
  }
  // Keeps the first `count` threads; the others, told to end (TPoolState::Limit), are joined.
  void Keep(int count) {
    for (std::size_t i = static_cast<std::size_t>(count); i < Threads.size(); ++i)
      Threads[i].join();
    Threads.resize(static_cast<std::size_t>(count));
  }
  void Join() {
    for (std::thread& thread : Threads)
      if (thread.joinable()) thread.join();
  }

 private:
  TPoolState& State;
  std::vector<std::thread> Threads;
};
}  // namespace

std::int64_t ReorderCapacity(int jobs) {
  return std::max<std::int64_t>(16, 4 * static_cast<std::int64_t>(jobs));
}

TPoolResult RunOrderedPool(
    std::int64_t count, int jobs,
    const std::function<TPointOutcome(std::int64_t, const std::atomic<bool>&)>& compute,
    const std::function<bool(std::int64_t, TPointOutcome&&)>& take, TPoolWatch& watch) {
  TPoolResult result;
  if (count <= 0) return result;
  TPoolState state(count, jobs);
  TThreads threads(state);
  const int asked = static_cast<int>(std::min<std::int64_t>(std::max(jobs, 1), count));
  std::optional<std::system_error> why;
  const int started = threads.Start(
      asked, [&state, &compute](int index) { state.Work(index, compute); }, why);
  if (started < asked) {
    // The threads that started took the room their points need (each a stack of address space):
    // half of them go on.
    const int kept = std::max(1, started / 2);
    state.Limit(kept);
    threads.Keep(kept);
    watch.FewerThreads(asked, started, kept, *why);
  }

  const auto poll = [&] {
    const TStopLevel level = watch.StopRequest();
    if (level != TStopLevel::None) result.Stopped = true;
    state.Stop(level);
  };
  std::int64_t taken = 0;
  while (taken < count) {
    std::optional<TPointOutcome> outcome = state.TakeNext(watch.PollInterval());
    poll();
    if (!outcome) {
      if (state.Drained()) break;
      watch.Progress(taken, count);
      continue;
    }
    const bool goOn = take(taken, std::move(*outcome));
    state.Advance();
    ++taken;
    if (!goOn) {
      result.Stopped = true;
      state.Stop(TStopLevel::EndRunning);
      break;
    }
    watch.Progress(taken, count);
  }
  state.Stop(TStopLevel::TakeNoMore);
  threads.Join();
  result.Taken = taken;
  return result;
}

}  // namespace necksim
