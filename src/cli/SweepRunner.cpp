// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/SweepRunner.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <new>
#include <ostream>
#include <system_error>

#include "cli/BatchOutputs.h"
#include "cli/ExitStatus.h"
#include "cli/ProgressLine.h"
#include "cli/SweepMetadata.h"
#include "cli/SweepSignals.h"
#include "io/OutputPath.h"
#include "io/StateWriter.h"
#include "io/TerminalText.h"
#include "study/OrderedPool.h"
#include "study/PartialResults.h"
#include "study/ResultsWriter.h"
#include "study/Specimens.h"

namespace necksim {

namespace {
namespace fs = std::filesystem;

// "point-0000003", with replicates "point-0000003-specimen-02" (specimen 0: none).
std::string PointName(std::int64_t point, std::int64_t specimen) {
  char name[64];
  if (specimen > 0)
    std::snprintf(name, sizeof name, "point-%07lld-specimen-%02lld", static_cast<long long>(point),
                  static_cast<long long>(specimen));
  else
    std::snprintf(name, sizeof name, "point-%07lld", static_cast<long long>(point));
  return name;
}

// The point's state and, when asked, its CSV files (as --csv writes them), each through the
// atomic writer: "" or the first problem, as the error line says it.
std::string WritePointFiles(const TSweepPlan& plan, std::int64_t point, std::int64_t specimen,
                            const TProgram& program) {
  const fs::path directory(*plan.PointDirectory);
  const std::string name = PointName(point, specimen);
  if (plan.PointJson) {
    const std::string path = (directory / (name + ".json")).string();
    const int error = WriteOutputFile(
        path, [&program](std::ostream& stream) { WriteStateJson(program, stream); });
    if (error != 0) return CannotWrite(path, error);
  }
  if (plan.PointCsv) {
    const std::vector<TWriteFailure> failures = WriteDirectoryFiles(
        (directory / name).string(),
        ChartCsvFiles(program, point, specimen > 0 ? std::optional(specimen) : std::nullopt));
    if (!failures.empty()) return CannotWrite(failures.front().Path, failures.front().Error);
  }
  return {};
}

// A worker's run of a point (on `specimen`, 1 .., with replicates; 0 without): its program
// made, run, its rows and files taken, and freed.
TPointOutcome RunPoint(const TSweepPlan& plan, std::int64_t point, std::int64_t specimen,
                       const std::atomic<bool>& stop) {
  TPointOutcome outcome;
  const std::vector<std::string> texts = plan.Design->PointTexts(point);
  TScriptRun run =
      RunPointScript(specimen > 0 ? SpecimenScript(plan.Script, specimen) : plan.Script,
                     plan.Design->Parameters(), texts, stop);
  outcome.Failed = run.Failed;
  outcome.Interrupted = run.Interrupted;
  if (run.Interrupted) return outcome;
  outcome.Rows = ResultRows(*run.Program, point, plan.Design->PointValues(point),
                            {plan.SweepId, plan.Design->PointCount()});
  if (specimen > 0) AddSpecimen(outcome.Rows, specimen);
  if (plan.PointDirectory) outcome.Problem = WritePointFiles(plan, point, specimen, *run.Program);
  return outcome;
}

// SIGINT as the pool's stop request (the first lets the running points finish, the second ends
// them), and on the progress line the points done of total (those kept by a resume included), the
// failed ones, the rate and the time left.
class TSweepWatch final : public TPoolWatch {
 public:
  // `kept` of the `total` items were done before this run; `failed` counts the failed ones.
  TSweepWatch(std::ostream& err, const char* unit, std::int64_t kept, const std::int64_t& failed)
      : Err(err), Unit(unit), Kept(kept), Failed(failed) {}

  TStopLevel StopRequest() override {
    const int count = TSweepInterrupts::Count();
    if (count > 0) Interrupted = true;
    return count >= 2   ? TStopLevel::EndRunning
           : count == 1 ? TStopLevel::TakeNoMore
                        : TStopLevel::None;
  }

  // `done` of `total` are this run's (the pool's) counts.
  void Progress(std::int64_t done, std::int64_t total) override {
    if (!Line.Due()) return;
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
    const double rate = elapsed > 0 ? static_cast<double>(done) / elapsed : 0;
    char text[240];
    const auto all = static_cast<long long>(Kept + total);
    if (done > 0)
      std::snprintf(text, sizeof text, "sweep, %lld of %lld %s, %lld failed, %.3g %s/s, %s left",
                    static_cast<long long>(Kept + done), all, Unit, static_cast<long long>(Failed),
                    rate, Unit, DurationText(static_cast<double>(total - done) / rate).c_str());
    else
      std::snprintf(text, sizeof text, "sweep, %lld of %lld %s, %lld failed",
                    static_cast<long long>(Kept), all, Unit, static_cast<long long>(Failed));
    Line.Show(text);
  }

  void FewerThreads(int asked, int started, int kept, const std::system_error& why) override {
    Line.Erase();
    Err << "necksim: " << started << " of " << asked << " threads started (" << why.code().message()
        << "); the sweep runs on " << kept << ", leaving memory for their points\n";
  }

  void Erase() { Line.Erase(); }
  bool Interrupted = false;

 private:
  std::ostream& Err;
  const char* Unit;  // "points", or "runs" with replicates
  const std::int64_t Kept;
  const std::int64_t& Failed;
  TProgressLine Line;
  std::chrono::steady_clock::time_point Start = std::chrono::steady_clock::now();
};

// What the rows taken so far say about the sweep.
struct TSweepTally {
  std::int64_t Failed = 0;
  bool Interrupted = false, OutputFailed = false;
  std::string OutputProblem, Fatal;
};

std::string FatalText(std::int64_t point, const std::exception_ptr& fatal) {
  try {
    std::rethrow_exception(fatal);
  } catch (const std::bad_alloc&) {
    return "point " + std::to_string(point) + ": out of memory";
  } catch (const std::exception& error) {
    return "point " + std::to_string(point) + ": " + error.what();
  } catch (...) {
    return "point " + std::to_string(point) + ": an unknown failure";
  }
}

// What FILE.partial held, when the user should know.
void TellOpened(const TPartialResults& results, const TSweepPlan& plan, const char* unit,
                std::ostream& err) {
  const std::string partial = TPartialResults::PartialPath(plan.ResultsPath);
  switch (results.Opened()) {
    case TPartialResults::TOpened::New:
      break;
    case TPartialResults::TOpened::ReplacedEarlier:
      err << "necksim: " << QuoteText(partial)
          << " of an earlier run is replaced (--resume keeps the rows of the same study's)\n";
      break;
    case TPartialResults::TOpened::NothingToResume:
      err << "necksim: --resume: no " << QuoteText(partial)
          << " to go on from; the study starts from its first point\n";
      break;
    case TPartialResults::TOpened::Resumed:
      err << "necksim: --resume: " << results.Kept() << " of " << results.Total() << " " << unit
          << " kept from " << QuoteText(partial) << ", " << results.KeptFailed() << " failed\n";
      break;
  }
}
}  // namespace

int RunSweep(const TSweepPlan& plan, std::ostream& err) {
  // With replicates the pool's items are runs, point after point, each point's specimens in
  // order; the counts of the progress line and the closing line are then of runs.
  const std::int64_t total = plan.ShardRuns();
  const std::int64_t specimens = std::max<std::int64_t>(plan.Replicates, 1);
  const char* unit = plan.Replicates > 0 ? "runs" : "points";
  TPartialResults results(plan.ResultsPath, plan.Identity());
  try {
    results.Prepare(plan.Resume ? TPartialResults::TStart::Resume : TPartialResults::TStart::Fresh);
    // Only now that every check passed: the sweep writes into its point directory as it goes.
    if (plan.PointDirectory)
      if (const int error = CreateOutputDirectory(*plan.PointDirectory); error != 0)
        throw std::invalid_argument(CannotWrite(*plan.PointDirectory, error));
  } catch (const std::invalid_argument& error) {
    err << "necksim: " << EscapeControls(error.what());
    if (dynamic_cast<const TPartialMismatch*>(&error) && !dynamic_cast<const TPartialBusy*>(&error))
      err << " (without --resume the study starts afresh and replaces it)";
    err << '\n';
    return ExitUsageError;
  }
  if (!results.Open()) {
    err << "necksim: " << CannotWrite(results.ProblemPath(), results.Error()) << '\n';
    return ExitStatus({.OutputFailed = true});
  }
  TellOpened(results, plan, unit, err);

  TSweepInterrupts interrupts;
  TSweepTally tally;
  tally.Failed = results.KeptFailed();
  const std::int64_t first = results.Done();  // the runs kept by a resume come first
  TSweepWatch watch(err, unit, first, tally.Failed);
  const auto take = [&](std::int64_t k, TPointOutcome&& outcome) {
    if (outcome.Interrupted || outcome.Fatal) {
      // An interrupted point is not finished; nothing after it is written, to keep the order.
      if (outcome.Fatal)
        tally.Fatal = FatalText(plan.Shard.Point((first + k) / specimens), outcome.Fatal);
      tally.Interrupted = tally.Interrupted || outcome.Interrupted;
      return false;
    }
    const bool appended = results.Append(outcome.Rows);
    if (outcome.Failed) ++tally.Failed;
    if (!outcome.Problem.empty() && tally.OutputProblem.empty())
      tally.OutputProblem = outcome.Problem;
    if (!appended) tally.OutputProblem = CannotWrite(results.ProblemPath(), results.Error());
    tally.OutputFailed = !appended || !outcome.Problem.empty();
    return !tally.OutputFailed;
  };
  try {
    RunOrderedPool(
        total - first, plan.Jobs,
        [&plan, specimens, first](std::int64_t k, const std::atomic<bool>& stop) {
          const std::int64_t run = first + k;
          return RunPoint(plan, plan.Shard.Point(run / specimens),
                          plan.Replicates > 0 ? run % specimens + 1 : 0, stop);
        },
        take, watch);
  } catch (const std::system_error& error) {
    // Not a single thread could start: nothing ran, and the previous table stays.
    err << "necksim: cannot start a thread for the sweep: " << error.code().message() << '\n';
    return ExitStatus({.OutputFailed = true});
  }
  watch.Erase();
  tally.Interrupted = tally.Interrupted || watch.Interrupted;

  const std::int64_t written = results.Done();
  const bool complete = written == total;
  // A table whose writing failed is abandoned as it is (FILE.partial keeps what was written).
  if (!results.Finish() && !tally.OutputFailed) {
    tally.OutputFailed = true;
    tally.OutputProblem = CannotWrite(results.ProblemPath(), results.Error());
  }
  // The sidecar describes the table as written (an incomplete one too).
  if (!tally.OutputFailed && HasMetadataSidecar(plan.ResultsPath))
    if (std::string problem = WriteSweepMetadata(plan); !problem.empty()) {
      tally.OutputFailed = true;
      if (tally.OutputProblem.empty()) tally.OutputProblem = std::move(problem);
    }
  if (!tally.OutputProblem.empty()) err << "necksim: " << tally.OutputProblem << '\n';
  if (!tally.Fatal.empty()) err << "necksim: " << tally.Fatal << '\n';
  err << "necksim: sweep "
      << (complete            ? "done"
          : tally.Interrupted ? "interrupted"
                              : "stopped")
      << ": " << written << " of " << total << " " << unit << ", " << tally.Failed << " failed";
  if (tally.Failed > 0) err << " (see the Error column of " << plan.ResultsPath << ")";
  err << '\n';
  if (!complete && TPartialResults::KeepsPartial(plan.ResultsPath))
    err << "necksim: " << QuoteText(TPartialResults::PartialPath(plan.ResultsPath))
        << " keeps them: the same command with --resume goes on from there\n";

  return ExitStatus({.Interrupted = tally.Interrupted,
                     .OutputFailed = tally.OutputFailed,
                     .PressFailed = tally.Failed > 0 || !tally.Fatal.empty()});
}

}  // namespace necksim
