// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/BatchDriver.h"

#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <new>
#include <stdexcept>

#include "Version.h"
#include "cli/BatchOptions.h"
#include "cli/BatchOutputs.h"
#include "cli/ExitStatus.h"
#include "cli/MergeResults.h"
#include "cli/ParameterList.h"
#include "cli/ProgressLine.h"
#include "cli/StatisticsJob.h"
#include "cli/Summary.h"
#include "cli/SweepMetadata.h"
#include "cli/SweepRunner.h"
#include "display/BoardCells.h"
#include "io/FdStream.h"
#include "io/OutputPath.h"
#include "io/OutputSignals.h"
#include "io/ParameterFile.h"
#include "io/PngRenderer.h"
#include "io/TerminalText.h"
#include "platform/CommandError.h"
#include "simulation/Commands.h"
#include "simulation/Program.h"
#include "study/Action.h"
#include "study/PartialResults.h"
#include "study/PointScript.h"

namespace necksim {

namespace {

// The decimal separator of the user's locale ('.' unless the locale says ',').
char LocaleSeparator() {
  char separator = '.';
  if (const char* previous = std::setlocale(LC_NUMERIC, nullptr)) {
    const std::string saved = previous;
    if (std::setlocale(LC_NUMERIC, "")) {
      const char* point = std::localeconv()->decimal_point;
      if (point && *point == ',') separator = ',';
    }
    std::setlocale(LC_NUMERIC, saved.c_str());
  }
  return separator;
}

// A single run's host: the progress line shows the running command's repeat and cycle.
class TCommandProgress final : public TRepaintHost {
 public:
  // SIGINT ends the running command at the end of its cycle (see io/OutputSignals.h).
  bool StopRequested() override { return InterruptRequested(); }
  // Without a terminal nothing is shown: the loading cycle may skip the flag bookkeeping.
  bool RepaintIsQuiet() const override { return !Line.Enabled(); }

  void Repaint(const TProgress& progress) override {
    if (!Line.Due()) return;
    char text[160];
    std::snprintf(text, sizeof text, "%s, repeat %d, cycle %d of %d",
                  std::string(CommandName(progress.Command)).c_str(), progress.RepeatIndex,
                  progress.Cycle, progress.CycleLimit);
    Line.Show(text);
  }

  void Erase() { Line.Erase(); }

 private:
  TProgressLine Line;
};

// Standard output is checked once, at the end of every job: its first failed write is kept.
int FinishOut(std::ostream& out, std::ostream& err, TRunOutcome outcome) {
  if (const int error = FlushStream(out); error != 0) {
    err << "necksim: cannot write standard output: " << std::strerror(error) << '\n';
    outcome.OutputFailed = true;
  }
  outcome.Interrupted = InterruptRequested();
  return ExitStatus(outcome);
}

// A usage error, found before anything ran.
int UsageError(std::ostream& err, const std::exception& error) {
  err << "necksim: " << EscapeControls(error.what()) << '\n';
  return ExitUsageError;
}

// Every --load file is read before anything runs (a bad one is a usage error) and carried in its
// action from then on.
void ReadLoadedFiles(TBatchOptions& options) {
  for (TProgramAction& action : options.Actions)
    if (auto* load = std::get_if<TLoadFile>(&action))
      load->File = std::make_shared<const TParameterFile>(ReadParameterFile(load->Path));
}

TParameterFile ReadReplayedState(const std::string& path) {
  TParameterFile state = ReadParameterFile(path);
  if (!state.IsState)
    throw TFileError("'" + path +
                     "': a run file holds no actions: --load it instead of replaying it");
  if (!state.HasActions)
    throw TFileError(
        "'" + path +
        "': the saved state has no \"actions\" record (states saved by "
        "older versions have none), so it cannot be replayed; --load takes its board and mode");
  return state;
}

// A press that ended with an error: one line, naming the failed cell and its parameter.
void ReportPressFailure(const TProgram& program, TCommand command, std::ostream& err) {
  const TPressRecord& press = program.Presses.back();
  err << "necksim: " << CommandName(command) << ": "
      << EscapeControls(press.Error ? *press.Error : std::string());
  if (press.ErrorCell) {
    err << " (cell " << press.ErrorCell->Column << ',' << press.ErrorCell->Row;
    if (const TBoardCell* cell = FindBoardCell(*press.ErrorCell)) err << ' ' << cell->Name;
    err << ')';
  }
  err << '\n';
}

// The actions of a run: those performed so far (the one being performed included) of all.
struct TActionCount {
  std::size_t Done = 0;
  std::size_t Total = 0;
};

// Memory ran out while the actions ran: the rest is not run and what completed is written, as
// after Ctrl+C. Running on would only fail the same way, one line each.
struct TRanOutOfMemory {};

void ReportOutOfMemory(std::ostream& err, std::string_view where, const TActionCount& count) {
  err << "necksim: " << where << "out of memory at action " << std::max<std::size_t>(count.Done, 1)
      << " of " << count.Total << "; the rest is not run, the outputs hold what completed\n";
}

// Runs `actions` in order on the progress line's host until SIGINT; true when a press failed.
// Throws TRanOutOfMemory, its line written, after a press that ran out of memory (its record
// says so).
bool RunActions(TProgram& program, const std::vector<TProgramAction>& actions,
                TCommandProgress& progress, std::ostream& err, TActionCount& count) {
  bool failed = false;
  for (const TProgramAction& action : actions) {
    if (InterruptRequested()) break;  // what ran so far is still written
    ++count.Done;
    const bool pressFailed = ApplyAction(program, action, progress).has_value();
    const std::optional<TCommand> command = PressedCommand(action);
    if (command) progress.Erase();
    if (!pressFailed) continue;
    failed = true;
    if (program.Presses.back().Error == MessageBoxText(Messages::OutOfMemory)) {
      ReportOutOfMemory(err, std::string(CommandName(*command)) + ": ", count);
      throw TRanOutOfMemory{};
    }
    ReportPressFailure(program, *command, err);
  }
  return failed;
}

int RunMergeJob(const TMergeJob& job, std::ostream& err) {
  return MergeResultsFiles(job.Output, job.Inputs, err);
}

int RunSweepJob(TBatchOptions& options, std::ostream& err) {
  TSweepPlan plan;
  try {
    ReadLoadedFiles(options);
    plan = MakeSweepPlan(options, options.DecimalSeparator.value_or(LocaleSeparator()),
                         AvailableProcessors());
    CheckOutputFileOrThrow(plan.ResultsPath);
    if (HasMetadataSidecar(plan.ResultsPath))
      CheckOutputFileOrThrow(ResultsMetadataPath(plan.ResultsPath));
    if (TPartialResults::KeepsPartial(plan.ResultsPath)) {
      CheckOutputFileOrThrow(TPartialResults::PartialPath(plan.ResultsPath));
      CheckOutputFileOrThrow(TPartialResults::IdentityPath(plan.ResultsPath));
    }
    if (plan.PointDirectory) CheckOutputDirectoryOrThrow(*plan.PointDirectory, {});
    CheckBatchOutputs(options, false);
  } catch (const std::invalid_argument& error) {
    return UsageError(err, error);
  } catch (const TFileError& error) {
    return UsageError(err, error);
  }
  return RunSweep(plan, err);
}

// A single run, after the replayed state's actions when there is one.
int RunProgramJob(TBatchOptions& options, std::ostream& out, std::ostream& err,
                  TPngRenderer renderer) {
  std::optional<TParameterFile> replayed;
  try {
    if (options.ReplayPath) replayed = ReadReplayedState(*options.ReplayPath);
    ReadLoadedFiles(options);
    CheckBatchOutputs(options, renderer != nullptr);
  } catch (const std::invalid_argument& error) {
    return UsageError(err, error);
  } catch (const TFileError& error) {
    return UsageError(err, error);
  }

  TRunOutcome outcome;
  const char separator =
      replayed ? replayed->DecimalSeparator : options.DecimalSeparator.value_or(LocaleSeparator());
  auto program = MakePointProgram(separator);
  {
    TCommandProgress progress;
    TActionCount count{0, (replayed ? replayed->Actions.size() : 0) + options.Actions.size()};
    try {
      if (replayed && RunActions(*program, replayed->Actions, progress, err, count))
        outcome.PressFailed = true;
      if (RunActions(*program, options.Actions, progress, err, count)) outcome.PressFailed = true;
    } catch (const TRanOutOfMemory&) {
      outcome.PressFailed = true;
    } catch (const std::bad_alloc&) {
      // Between two presses: the records of what completed are whole.
      progress.Erase();
      ReportOutOfMemory(err, "", count);
      outcome.PressFailed = true;
    }
  }

  BeginOutputPhase();
  try {
    if (!WriteBatchOutputs(options, *program, out, err, renderer)) outcome.OutputFailed = true;
    // With the JSON on standard output the summary goes to standard error, out of its way.
    if (options.Summary) WriteSummary(*program, options.JsonPath == "-" ? err : out);
  } catch (const std::bad_alloc&) {
    // The output being written removed its temporary on the way out; those written stay.
    outcome.OutputFailed = true;
    err << "necksim: out of memory writing the outputs; an output not written is left as it "
           "was\n";
  }
  return FinishOut(out, err, outcome);
}
}  // namespace

int RunBatch(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
             TPngRenderer renderer) {
  TBatchOptions options;
  try {
    if (const std::optional<TMergeJob> merge = ParseMergeJob(arguments))
      return RunMergeJob(*merge, err);
    if (const std::optional<TStatisticsJob> statistics = ParseStatisticsJob(arguments))
      return StatisticsFiles(statistics->Output, statistics->Inputs, err);
    options = ParseBatchOptions(arguments);
  } catch (const std::invalid_argument& error) {
    return UsageError(err, error);
  }
  switch (JobOf(options)) {
    case TBatchJob::Help:
      out << BatchUsage();
      return FinishOut(out, err, {});
    case TBatchJob::Version:
      out << "necksim " << NECKSIM_VERSION << '\n';
      return FinishOut(out, err, {});
    case TBatchJob::ListParameters:
      WriteParameterList(out, *options.ListParameters == "json", LocaleSeparator());
      return FinishOut(out, err, {});
    case TBatchJob::Sweep:
      return RunSweepJob(options, err);
    case TBatchJob::Replay:
    case TBatchJob::Run:
      break;
  }
  return RunProgramJob(options, out, err, renderer);
}

int RunBatch(int argc, char** argv, TPngRenderer renderer) {
  std::ios::sync_with_stdio(false);
  InstallOutputSignalHandlers();
  try {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    TFdOStream out(STDOUT_FILENO);
    return RunBatch(arguments, out, std::cerr, renderer);
  } catch (const std::bad_alloc&) {
    // Anywhere else (the options, a sweep's own bookkeeping): nothing was written.
    std::cerr << "necksim: out of memory; no output was written\n";
    return ExitOutputError;
  }
}

}  // namespace necksim
