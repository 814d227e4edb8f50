// SPDX-License-Identifier: GPL-3.0-or-later
#include "PyStudyStream.h"

#include <pybind11/stl.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "PyResultsFile.h"

namespace necksim::python {

namespace {
// How often a waiting Next runs the signal handlers, and how long it gathers points once one is
// there: Ctrl+C answers within this (plus the running presses' current cycle), and a fast study
// comes back to Python in batches rather than point by point.
constexpr std::chrono::milliseconds PollInterval(20);

// The pool's calling side on the stream's own thread: the stop request is Close's.
class TStreamWatch final : public TPoolWatch {
 public:
  // The watch refers to the stream's own flag, so it sees Close's request without the interpreter
  // lock.
  explicit TStreamWatch(const std::atomic<bool>& stop) : Stop(stop) {}
  TStopLevel StopRequest() override { return Stop ? TStopLevel::EndRunning : TStopLevel::None; }
  // The qualified name is needed: inside the class, PollInterval alone is this method.
  std::chrono::milliseconds PollInterval() const override { return python::PollInterval; }

 private:
  const std::atomic<bool>& Stop;
};
}  // namespace

TPyStudyStream::TPyStudyStream(const TPySweep& sweep, std::int64_t first, std::int64_t count,
                               int jobs, std::int64_t buffer)
    : Sweep(sweep), First(first), Runs(count), Buffer(buffer), Jobs(jobs) {
  // Subtracting count avoids the overflow of first + count. Of 10 runs with a count of 3, first
  // may be at most 7; a count of 0 passes.
  if (count < 0 || first < 0 || first > sweep.Runs() - count)
    throw py::value_error("runs " + std::to_string(first) + " to " +
                          std::to_string(first + count - 1) + " are outside the study's " +
                          std::to_string(sweep.Runs()));
  if (jobs < 1) throw py::value_error("jobs must be at least 1, not " + std::to_string(jobs));
  if (buffer < 1)
    throw py::value_error("the buffer holds at least 1 run, not " + std::to_string(buffer));
  // The thread starts last, when the checks have passed and all members are built, so a refused
  // argument leaves no thread to join.
  Runner = std::thread([this] { RunPool(); });
}

TPyStudyStream::~TPyStudyStream() {
  // Destroying a std::thread that is still joinable would end the process, so the join in Close
  // must come first.
  Close();
}

// The body of Runner. An exception leaving a thread's function would end the process, so failures
// are caught here and kept for Next to rethrow in the caller's thread.
void TPyStudyStream::RunPool() {
  std::exception_ptr failure;
  try {
    TStreamWatch watch(Stop);
    RunOrderedPool(
        Runs, Jobs,
        [this](std::int64_t k, const std::atomic<bool>& stop) {
          // The pool counts its runs from 0, the study from First.
          return Sweep.RunOne(First + k, stop);
        },
        [&](std::int64_t, TPointOutcome&& outcome) {
          if (outcome.Fatal) {
            failure = outcome.Fatal;
            return false;
          }
          // RunOne leaves an interrupted run without rows, so it must not be queued as if it had
          // finished.
          if (outcome.Interrupted) return false;
          std::unique_lock lock(Lock);
          // A full queue blocks here until Next takes runs. Stop belongs in the condition: without
          // it Close would join a thread that waits forever.
          Changed.wait(lock,
                       [this] { return Stop || static_cast<std::int64_t>(Ready.size()) < Buffer; });
          if (Stop) return false;
          Ready.push_back({std::move(outcome.Rows), outcome.Failed});
          Changed.notify_all();
          return true;
        },
        watch);
  } catch (...) {
    failure = std::current_exception();
  }
  {
    std::lock_guard lock(Lock);
    // Ended and Failure change under one lock, so a Next that sees the end also sees its reason.
    Ended = true;
    Failure = failure;
  }
  Changed.notify_all();
}

std::optional<TPyRowBatch> TPyStudyStream::Next(std::int64_t most) {
  if (most < 1)
    throw py::value_error("a batch holds at least 1 point, not " + std::to_string(most));
  if (Stop) return std::nullopt;  // closed
  TPyRowBatch batch;
  batch.First = First + TakenRuns;
  bool interrupted = false;
  std::exception_ptr failure;
  {
    // The interpreter lock is released before Lock is taken, and Lock is dropped again before the
    // interpreter lock is sought below. Waiting for the interpreter lock while holding Lock could
    // deadlock with a Close called from Python.
    py::gil_scoped_release release;
    std::unique_lock lock(Lock);
    const auto start = std::chrono::steady_clock::now();
    auto poll = start + PollInterval;
    // With a `most` of 50, a first run after 5 ms still waits for others until 20 ms have passed
    // since the call; a first run after 70 ms is returned at once.
    while (!Ended && static_cast<std::int64_t>(Ready.size()) < most &&
           (Ready.empty() || std::chrono::steady_clock::now() < start + PollInterval)) {
      // A wake-up before the deadline leaves poll as it is, so a steady flow of runs cannot put
      // off the signal handlers.
      if (Changed.wait_until(lock, poll) != std::cv_status::timeout) continue;
      lock.unlock();
      {
        py::gil_scoped_acquire acquire;
        interrupted = PyErr_CheckSignals() != 0;
      }
      lock.lock();
      if (interrupted) break;
      poll = std::chrono::steady_clock::now() + PollInterval;
    }
    if (!interrupted) {
      while (!Ready.empty() && batch.Count() < most) {
        batch.Runs.push_back(std::move(Ready.front()));
        Ready.pop_front();
      }
      // The failure is looked at only when no run is left to hand out, so the runs finished before
      // it come first.
      if (batch.Runs.empty()) failure = Failure;
    }
  }
  // Room in the queue may be what the pool's thread is waiting for.
  Changed.notify_all();
  if (interrupted) {
    // The signal handler's exception stays the current error while the threads end.
    Close();
    throw py::error_already_set();
  }
  if (batch.Runs.empty()) {
    // Close also sets Stop, so a failure is raised once and later calls return None.
    Close();
    if (failure) std::rethrow_exception(failure);
    if (TakenRuns != Runs) throw std::logic_error("a study ended with runs left");
    return std::nullopt;
  }
  TakenRuns += batch.Count();
  return batch;
}

void TPyStudyStream::Close() {
  {
    // Stop is atomic, yet it is set under the lock: otherwise it could change between a waiter's
    // test and its sleep, and the notification would be missed.
    std::lock_guard lock(Lock);
    Stop = true;
  }
  Changed.notify_all();
  if (!Runner.joinable()) return;
  // Joining can take as long as the running presses' cycle, so other Python threads may run
  // meanwhile. The release is valid only when this thread holds the interpreter lock, hence the
  // test.
  if (PyGILState_Check()) {
    py::gil_scoped_release release;
    Runner.join();
  } else {
    Runner.join();
  }
}

void AddStreamClasses(py::module_& module) {
  AddRowBatchClass(module);
  AddResultsFileClass(module);
  // keep_alive<1, 2> makes the Python stream hold its sweep, which the C++ object keeps only by
  // reference.
  py::class_<TPyStudyStream>(module, "StudyStream")
      .def(py::init<const TPySweep&, std::int64_t, std::int64_t, int, std::int64_t>(),
           py::arg("sweep"), py::arg("first"), py::arg("count"), py::arg("jobs"), py::arg("buffer"),
           py::keep_alive<1, 2>())
      .def("next", &TPyStudyStream::Next, py::arg("most"))
      .def("close", &TPyStudyStream::Close)
      .def_property_readonly("taken", &TPyStudyStream::Taken)
      .def_property_readonly("count", &TPyStudyStream::Count);

  // The class is looked up in the module, so Sweep must be registered before this function runs.
  auto sweep = py::reinterpret_borrow<py::class_<TPySweep>>(module.attr("Sweep"));
  sweep.def("run_batch", &TPySweep::RunBatch, py::arg("first"), py::arg("count"), py::arg("jobs"),
            "The runs of points first .. first + count - 1 on `jobs` threads as a RowBatch.");
  sweep.def_property_readonly("runs", &TPySweep::Runs,
                              "The study's runs: its points, times the specimens of replicates.");
  sweep.def(
      "data",
      [](const TPySweep& self,
         const std::vector<std::tuple<const TPyRowBatch*, std::int64_t, std::int64_t>>& slices) {
        std::vector<TBatchSlice> parts;
        // A None given as the batch arrives as a null pointer, which SliceData refuses.
        for (const auto& [batch, from, to] : slices) parts.push_back({batch, from, to});
        return SliceData(self.Columns(), parts);
      },
      py::arg("slices"),
      "The rows of (batch, from, to) slices, in order, as the columns run returns.");
}

}  // namespace necksim::python
