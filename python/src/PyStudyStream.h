// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A study's runs going on in the background for a Python loop that takes them as they finish:
// the ordered pool runs on a thread of its own (its calling side), and its outcomes wait in a
// queue of at most `buffer` runs for Next, which hands them over in order as row batches. A
// loop that takes slower than the runs finish holds the pool back (the queue full,
// then the pool's reorder buffer), so the memory stays that of the buffer and the pool's reorder
// buffer whatever the study's size. Next waits with the interpreter lock released and runs the
// signal handlers meanwhile, so Ctrl+C stops the study.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

#include "PyRowBatch.h"
#include "PySweep.h"

namespace necksim::python {

class TPyStudyStream {
 public:
  // Starts runs first .. first + count - 1 of `sweep` (which must outlive the stream; see
  // TPySweep::RunOne) on `jobs` threads. ValueError for runs outside the study, jobs or buffer
  // below 1.
  TPyStudyStream(const TPySweep& sweep, std::int64_t first, std::int64_t count, int jobs,
                 std::int64_t buffer);
  ~TPyStudyStream();
  TPyStudyStream(const TPyStudyStream&) = delete;
  TPyStudyStream& operator=(const TPyStudyStream&) = delete;

  // The next finished runs in order, at most `most`: as soon as `most` are there, or once at
  // least one is and a poll interval (20 ms) has passed. None when every run was taken. Ctrl+C
  // (a signal handler's exception) ends the running presses at their cycle, waits for the
  // threads and raises; so does a run that could not be computed (out of memory) once the runs
  // before it were taken.
  std::optional<TPyRowBatch> Next(std::int64_t most);
  // Ends the running presses at the end of their cycle and waits for the threads; the runs not
  // taken are dropped. Idempotent.
  void Close();

  std::int64_t Taken() const { return TakenRuns; }
  std::int64_t Count() const { return Runs; }

 private:
  void RunPool();

  const TPySweep& Sweep;
  const std::int64_t First, Runs, Buffer;
  const int Jobs;

  std::mutex Lock;
  std::condition_variable Changed;  // a run queued, taken, or the pool ended
  std::deque<TRunRows> Ready;       // finished runs not yet taken, in order
  bool Ended = false;               // the pool returned
  std::exception_ptr Failure;       // why it ended early, when it did
  std::atomic<bool> Stop{false};    // Close: end the running presses
  std::int64_t TakenRuns = 0;       // handed out by Next
  std::thread Runner;
};

// The streaming classes of the compiled module: RowBatch, StudyStream, ResultsFile, and the
// Sweep's run_batch and data (the rows of row batches as columns); after Sweep.
void AddStreamClasses(py::module_& module);

}  // namespace necksim::python
