// SPDX-License-Identifier: GPL-3.0-or-later
#include "PySweep.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "ResultData.h"
#include "simulation/Actions.h"
#include "simulation/Commands.h"

namespace necksim::python {

namespace {
// A point's host: no repaint; the sweep's stop request ends the running press at its cycle.
class TSweepHost final : public TRepaintHost {
 public:
  explicit TSweepHost(const std::atomic<bool>& stop) : Stop(stop) {}
  void Repaint(const TProgress&) override {}
  // Shows nothing and raises no flag: the loading cycle reads the flags once per cycle.
  bool RepaintIsQuiet() const override { return true; }
  bool StopRequested() override { return Stop.load(std::memory_order_relaxed); }

 private:
  const std::atomic<bool>& Stop;
};

// How often the waiting caller runs the signal handlers when no point finishes meanwhile: Ctrl+C
// answers within this, plus the running presses' current cycle.
constexpr std::chrono::milliseconds SignalCheckInterval(20);

// The state the worker threads share with the caller.
class TSweepRun {
 public:
  TSweepRun(const TSweepScript& script, std::int64_t first, std::int64_t count)
      : Script(script), First(first), Count(count), Rows(static_cast<std::size_t>(count)) {}

  void Work() {
    for (;;) {
      if (Stop.load()) return;
      const std::int64_t index = Next.fetch_add(1);
      if (index >= Count) return;
      std::vector<TResultRow> rows;
      try {
        if (!RunPoint(First + index, rows)) return;
      } catch (...) {
        std::lock_guard<std::mutex> lock(Mutex);
        if (!Failure) Failure = std::current_exception();
        Stop = true;
        Changed.notify_all();
        return;
      }
      std::lock_guard<std::mutex> lock(Mutex);
      Rows[static_cast<std::size_t>(index)] = std::move(rows);
      ++Done;
      Changed.notify_all();
    }
  }

  // A worker's end, so the caller wakes once all have ended even when points were left.
  void WorkerEnded() {
    std::lock_guard<std::mutex> lock(Mutex);
    ++Ended;
    Changed.notify_all();
  }

  const TSweepScript& Script;
  const std::int64_t First;
  const std::int64_t Count;
  std::atomic<bool> Stop = false;
  std::mutex Mutex;
  std::condition_variable Changed;
  std::vector<std::vector<TResultRow>> Rows;  // by index from First
  std::int64_t Done = 0;                      // finished points
  int Ended = 0;                              // ended workers
  std::exception_ptr Failure;

 private:
  // False when the stop request came before the point finished (its rows are not kept).
  bool RunPoint(std::int64_t point, std::vector<TResultRow>& rows) {
    auto program = std::make_unique<TProgram>();
    program->Board.SetDecimalSeparator(Script.Separator);
    FormActivate(*program);
    for (const auto& [cell, text] : Script.Base) TypeCell(*program, cell.first, cell.second, text);
    if (Script.Mode) SelectMode(*program, *Script.Mode);
    const std::vector<TSweptValue> swept = SweptValues(Script, point);
    for (std::size_t i = 0; i < swept.size(); ++i)
      TypeCell(*program, Script.Axes[i].Column, Script.Axes[i].Row, swept[i].second);
    TSweepHost host(Stop);
    for (TCommand command : Script.Presses) {
      if (Stop.load()) return false;
      Press(*program, command, host);
    }
    if (Stop.load()) return false;
    rows = ResultRows(*program, point, swept, Script.Identity);
    return true;
  }

  std::atomic<std::int64_t> Next = 0;
};

// The worker threads: on every way out of RunSweep the stop is requested and the threads are
// waited for with the interpreter lock released.
class TWorkers {
 public:
  TWorkers(TSweepRun& run, int jobs) : Run(run) {
    Threads.reserve(static_cast<std::size_t>(jobs));
    try {
      for (int i = 0; i < jobs; ++i)
        Threads.emplace_back([&run] {
          run.Work();
          run.WorkerEnded();
        });
    } catch (...) {
      Run.Stop = true;
      Join();
      throw;
    }
  }
  TWorkers(const TWorkers&) = delete;
  TWorkers& operator=(const TWorkers&) = delete;
  ~TWorkers() {
    Run.Stop = true;
    Join();
  }

  void Join() {
    py::gil_scoped_release release;
    for (std::thread& thread : Threads)
      if (thread.joinable()) thread.join();
  }

  std::size_t Size() const { return Threads.size(); }

 private:
  TSweepRun& Run;
  std::vector<std::thread> Threads;
};
}  // namespace

std::vector<TSweptValue> SweptValues(const TSweepScript& script, std::int64_t point) {
  std::vector<TSweptValue> values(script.Axes.size());
  for (std::size_t i = script.Axes.size(); i-- > 0;) {
    const TSweepScript::TAxis& axis = script.Axes[i];
    const auto size = static_cast<std::int64_t>(axis.Texts.size());
    values[i] = {axis.Name, axis.Texts[static_cast<std::size_t>(point % size)]};
    point /= size;
  }
  return values;
}

py::list RunSweep(const TSweepScript& script, std::int64_t first, std::int64_t count, int jobs,
                  const py::object& progress) {
  if (count < 0 || first < 0 || first + count > script.Identity.Points)
    throw py::value_error("points " + std::to_string(first) + " to " +
                          std::to_string(first + count - 1) + " are outside the grid's " +
                          std::to_string(script.Identity.Points));
  if (jobs < 1) throw py::value_error("jobs must be at least 1, not " + std::to_string(jobs));
  for (const TSweepScript::TAxis& axis : script.Axes)
    if (axis.Texts.empty()) throw py::value_error("the values of " + axis.Name + " are empty");
  std::vector<std::string> names;
  for (const TSweepScript::TAxis& axis : script.Axes) names.push_back(axis.Name);
  const std::vector<TResultColumn> columns =
      ResultColumns(names, script.Mode.value_or(TMode::None));

  TSweepRun run(script, first, count);
  {
    const auto threads = static_cast<int>(std::min<std::int64_t>(jobs, count));
    TWorkers workers(run, threads);
    std::int64_t reported = 0;
    for (;;) {
      std::int64_t done = 0;
      bool ended = false;
      {
        py::gil_scoped_release release;
        std::unique_lock<std::mutex> lock(run.Mutex);
        run.Changed.wait_for(lock, SignalCheckInterval, [&] {
          return run.Done != reported || run.Ended == static_cast<int>(workers.Size());
        });
        done = run.Done;
        ended = run.Ended == static_cast<int>(workers.Size());
      }
      if (PyErr_CheckSignals() != 0) throw py::error_already_set();
      for (; reported < done; ++reported)
        if (!progress.is_none()) progress(reported + 1, count);
      if (ended) break;
    }
    workers.Join();
  }
  if (run.Failure) std::rethrow_exception(run.Failure);
  if (run.Done != count) throw std::logic_error("a sweep ended with points left");

  std::vector<const TResultRow*> rows;
  for (const std::vector<TResultRow>& point : run.Rows)
    for (const TResultRow& row : point) rows.push_back(&row);
  return ResultData(columns, rows);
}

}  // namespace necksim::python
