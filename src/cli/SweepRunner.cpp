// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/SweepRunner.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <ostream>
#include <thread>

#include "cli/BatchOutputs.h"
#include "cli/BatchScript.h"
#include "cli/ExitStatus.h"
#include "cli/ResultsFile.h"
#include "cli/SweepSignals.h"
#include "io/AtomicFile.h"
#include "io/OutputPath.h"
#include "io/StateWriter.h"
#include "simulation/Actions.h"

namespace necksim {

namespace {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A point's host: no repaint; after the second SIGINT the running command ends at the end of its
// cycle, and the point is marked as interrupted (its rows are not part of the table).
class TPointHost final : public TRepaintHost {
 public:
  void Repaint(const TProgress&) override {}
  bool RepaintIsQuiet() const override { return true; }
  bool StopRequested() override {
    if (TSweepInterrupts::Count() < 2) return false;
    Interrupted = true;
    return true;
  }
  bool Interrupted = false;
};

struct TPointResult {
  std::vector<TResultRow> Rows;
  bool Failed = false;       // a press ended with an error
  bool Interrupted = false;  // the second SIGINT ended one of its presses
  std::string OutputError;   // a --point-dir file could not be written
  std::string Fatal;         // the point could not be computed at all (out of memory)
};

std::string PointName(std::int64_t point) {
  char name[32];
  std::snprintf(name, sizeof name, "point-%07lld", static_cast<long long>(point));
  return name;
}

// The point's state and, when asked, its CSV files (as --csv writes them), each through the
// atomic writer: "" or the first problem, as the error line says it.
std::string WritePointFiles(const TSweepPlan& plan, std::int64_t point, const TProgram& program) {
  const fs::path directory(*plan.PointDirectory);
  const std::string name = PointName(point);
  if (plan.PointJson) {
    const std::string path = (directory / (name + ".json")).string();
    const int error = WriteOutputFile(
        path, [&program](std::ostream& stream) { WriteStateJson(program, stream); });
    if (error != 0) return CannotWrite(path, error);
  }
  if (plan.PointCsv) {
    const std::vector<TWriteFailure> failures =
        WriteDirectoryFiles((directory / name).string(), ChartCsvFiles(program));
    if (!failures.empty()) return CannotWrite(failures.front().Path, failures.front().Error);
  }
  return {};
}

TPointResult RunPoint(const TSweepPlan& plan, std::int64_t point) {
  TPointResult result;
  try {
    const std::vector<TSweptValue> values = plan.Grid.PointValues(point);
    const auto program = MakeBatchProgram(plan.Separator);
    TPointHost host;
    std::size_t nextLoaded = 0;
    for (std::size_t i = 0; i <= plan.Script.size(); ++i) {
      if (i == plan.ValuesAt) {
        for (std::size_t axis = 0; axis < values.size(); ++axis) {
          const TCellAddress address = plan.Grid.Axes()[axis].Cell().Address;
          TypeCell(*program, address.Column, address.Row, values[axis].second);
        }
      }
      if (i == plan.Script.size()) break;
      const TBatchAction& action = plan.Script[i];
      const TParameterFile* file =
          action.Kind == TBatchAction::TKind::Load ? &plan.Loaded[nextLoaded++] : nullptr;
      if (ApplyBatchAction(*program, action, host, file)) result.Failed = true;
    }
    result.Interrupted = host.Interrupted;
    if (result.Interrupted) return result;
    result.Rows = ResultRows(*program, point, values, {plan.SweepId, plan.Grid.PointCount()});
    if (plan.PointDirectory) result.OutputError = WritePointFiles(plan, point, *program);
  } catch (const std::exception& error) {
    result.Fatal = "point " + std::to_string(point) + ": " + error.what();
  }
  return result;
}

std::string Duration(double seconds) {
  const auto total = static_cast<long long>(seconds + 0.5);
  char text[32];
  if (total >= 3600)
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", total / 3600, total / 60 % 60,
                  total % 60);
  else
    std::snprintf(text, sizeof text, "%lld:%02lld", total / 60, total % 60);
  return text;
}

// The sweep's progress line on a terminal's standard error: points done of total, the rate and
// the time left; first shown after 100 ms, at most ten updates a second, erased at the end.
class TSweepProgress {
 public:
  explicit TSweepProgress(std::int64_t total)
      : Enabled(::isatty(STDERR_FILENO) == 1),
        Total(total),
        Start(Clock::now()),
        LastShown(Start) {}
  ~TSweepProgress() { Erase(); }

  void Update(std::int64_t done) {
    if (!Enabled) return;
    const auto now = Clock::now();
    if (now - LastShown < std::chrono::milliseconds(100)) return;
    LastShown = now;
    const double elapsed = std::chrono::duration<double>(now - Start).count();
    const double rate = elapsed > 0 ? static_cast<double>(done) / elapsed : 0;
    char line[200];
    if (done > 0)
      std::snprintf(line, sizeof line,
                    "\rnecksim: sweep, %lld of %lld points, %.3g points/s, %s left ",
                    static_cast<long long>(done), static_cast<long long>(Total), rate,
                    Duration(static_cast<double>(Total - done) / rate).c_str());
    else
      std::snprintf(line, sizeof line, "\rnecksim: sweep, 0 of %lld points ",
                    static_cast<long long>(Total));
    std::fputs(line, stderr);
    std::fflush(stderr);
    Shown = true;
  }

  void Erase() {
    if (!Shown) return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    Shown = false;
  }

 private:
  bool Enabled;
  bool Shown = false;
  std::int64_t Total;
  Clock::time_point Start, LastShown;
};
}  // namespace

int RunSweep(const TSweepPlan& plan, std::ostream& err) {
  const std::int64_t total = plan.ShardPoints();
  const std::vector<TResultColumn> columns = plan.Columns();
  TResultsFile results(plan.ResultsPath);
  if (!results.Good()) {
    err << "necksim: " << CannotWrite(plan.ResultsPath, results.Error()) << '\n';
    return ExitStatus({.OutputFailed = true});
  }
  if (plan.Format == TResultsFormat::Csv) WriteResultsCsvHeader(columns, results.Stream());

  TSweepInterrupts interrupts;
  TSweepProgress progress(total);
  const int jobs =
      static_cast<int>(std::min<std::int64_t>(plan.Jobs, std::max<std::int64_t>(total, 1)));
  // Rows wait here until every earlier point is written: workers run at most this far ahead.
  const std::int64_t capacity = std::max<std::int64_t>(16, 4 * static_cast<std::int64_t>(jobs));
  std::vector<std::optional<TPointResult>> buffer(static_cast<std::size_t>(capacity));
  std::mutex mutex;
  std::condition_variable ready, space;
  std::int64_t next = 0, written = 0;
  bool stopTaking = false;

  auto worker = [&] {
    for (;;) {
      std::int64_t k = 0;
      {
        std::unique_lock lock(mutex);
        space.wait(lock, [&] { return stopTaking || next >= total || next < written + capacity; });
        if (stopTaking || next >= total) return;
        k = next++;
      }
      TPointResult result = RunPoint(plan, plan.ShardPoint(k));
      {
        std::lock_guard lock(mutex);
        buffer[static_cast<std::size_t>(k % capacity)] = std::move(result);
      }
      ready.notify_one();
    }
  };
  std::vector<std::thread> threads;
  threads.reserve(static_cast<std::size_t>(jobs));
  for (int i = 0; i < jobs && total > 0; ++i) threads.emplace_back(worker);

  std::int64_t failed = 0;
  bool interrupted = false, outputFailed = false;
  std::string outputProblem, fatal;
  while (written < total) {
    std::optional<TPointResult> result;
    {
      std::unique_lock lock(mutex);
      ready.wait_for(lock, std::chrono::milliseconds(100), [&] {
        return buffer[static_cast<std::size_t>(written % capacity)].has_value();
      });
      if (TSweepInterrupts::Count() > 0 && !stopTaking) {
        stopTaking = true;
        interrupted = true;
        space.notify_all();
      }
      auto& slot = buffer[static_cast<std::size_t>(written % capacity)];
      if (slot) {
        result = std::move(slot);
        slot.reset();
      } else if (stopTaking && written == next) {
        break;  // every point taken is written
      }
    }
    if (!result) {
      progress.Update(written);
      continue;
    }
    if (result->Interrupted || !result->Fatal.empty()) {
      // An interrupted point is not finished; nothing after it is written, to keep grid order.
      if (!result->Fatal.empty()) fatal = result->Fatal;
      std::lock_guard lock(mutex);
      stopTaking = true;
      interrupted = interrupted || result->Interrupted;
      space.notify_all();
      break;
    }
    for (const TResultRow& row : result->Rows) {
      if (plan.Format == TResultsFormat::Csv)
        WriteResultsCsvRow(row, results.Stream());
      else
        WriteResultsJsonRow(columns, row, results.Stream());
    }
    results.Stream().flush();
    if (result->Failed) ++failed;
    if (!result->OutputError.empty() && outputProblem.empty()) outputProblem = result->OutputError;
    if (!results.Good() || !result->OutputError.empty()) {
      if (!results.Good()) outputProblem = CannotWrite(plan.ResultsPath, results.Error());
      outputFailed = true;
      std::lock_guard lock(mutex);
      stopTaking = true;
      ++written;
      space.notify_all();
      break;
    }
    {
      std::lock_guard lock(mutex);
      ++written;
    }
    space.notify_all();
    progress.Update(written);
  }
  {
    std::lock_guard lock(mutex);
    stopTaking = true;
  }
  space.notify_all();
  for (std::thread& thread : threads) thread.join();
  progress.Erase();

  const bool complete = written == total;
  if (!complete) {
    if (plan.Format == TResultsFormat::Csv)
      WriteResultsCsvIncomplete(written, total, results.Stream());
    else
      WriteResultsJsonIncomplete(written, total, results.Stream());
  }
  if (!results.Publish() && !outputFailed) {
    outputFailed = true;
    outputProblem = CannotWrite(plan.ResultsPath, results.Error());
  }
  if (!outputProblem.empty()) err << "necksim: " << outputProblem << '\n';
  if (!fatal.empty()) err << "necksim: " << fatal << '\n';
  err << "necksim: sweep "
      << (complete      ? "done"
          : interrupted ? "interrupted"
                        : "stopped")
      << ": " << written << " of " << total << " points, " << failed << " failed";
  if (failed > 0) err << " (see the Error column of " << plan.ResultsPath << ")";
  err << '\n';

  return ExitStatus({.Interrupted = interrupted,
                     .OutputFailed = outputFailed,
                     .PressFailed = failed > 0 || !fatal.empty()});
}

}  // namespace necksim
