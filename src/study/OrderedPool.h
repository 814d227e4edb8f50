// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One ordered worker pool: points 0 .. count - 1 computed on N threads, their outcomes handed to
// the calling thread in point order through a bounded reorder buffer (workers run at most
// ReorderCapacity(jobs) points ahead of the oldest one not yet taken, so a study's memory does not
// grow with its size). The calling thread alone takes outcomes, asks for stop requests and
// reports progress, so a face that owns a lock (the Python interpreter's) holds it only there.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "io/ResultsTable.h"

namespace necksim {

// What one point gives back.
struct TPointOutcome {
  std::vector<TResultRow> Rows;
  bool Failed = false;       // a press ended with an error (its message is in the rows)
  bool Interrupted = false;  // a stop request ended it: not a finished point
  std::string Problem;       // the face's own trouble with it (a point file not written)
  std::exception_ptr Fatal;  // it could not be computed at all (out of memory)
};

// How far a stop request goes.
enum class TStopLevel {
  None,
  TakeNoMore,  // start no new point; the running ones finish
  EndRunning,  // also end the running presses at the end of their cycle
};

// The calling thread's side of a pool run.
class TPoolWatch {
 public:
  virtual ~TPoolWatch() = default;
  // Asked after each point taken and at least every PollInterval(); may throw, which stops the
  // pool (the running points end at their cycle) and leaves Run with the exception.
  virtual TStopLevel StopRequest() { return TStopLevel::None; }
  // `done` points of `total` taken so far; called after each point taken and at each poll.
  virtual void Progress(std::int64_t /*done*/, std::int64_t /*total*/) {}
  virtual std::chrono::milliseconds PollInterval() const { return std::chrono::milliseconds(100); }
  // Only `started` of the `asked` threads could start (out of threads or of address space for
  // their stacks, `why`): the pool goes on with `kept` of them, leaving the room of the others to
  // the points. Called on the calling thread before the first point is taken.
  virtual void FewerThreads(int /*asked*/, int /*started*/, int /*kept*/,
                            const std::system_error& /*why*/) {}
};

// At least 16, four per thread: a slow point holds up this many finished ones.
std::int64_t ReorderCapacity(int jobs);

struct TPoolResult {
  std::int64_t Taken = 0;  // points handed to `take`, in order from 0
  bool Stopped = false;    // a stop request (or `take`) ended the run before its end
};

// `compute(k, stop)` runs point k on a worker thread; `stop` becomes true when the running
// presses should end. `take(k, outcome)` gets the outcomes on the calling thread in order of k
// and returns false to stop the run (nothing after k is taken). Threads are min(jobs, count), or
// half of those that started when not all could (see FewerThreads); when none could start,
// std::system_error is passed on.
TPoolResult RunOrderedPool(
    std::int64_t count, int jobs,
    const std::function<TPointOutcome(std::int64_t, const std::atomic<bool>&)>& compute,
    const std::function<bool(std::int64_t, TPointOutcome&&)>& take, TPoolWatch& watch);

}  // namespace necksim
