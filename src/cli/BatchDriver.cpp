// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/BatchDriver.h"

#include <unistd.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <stdexcept>

#include "Version.h"
#include "cli/BatchOptions.h"
#include "cli/BatchOutputs.h"
#include "cli/BatchScript.h"
#include "cli/ExitStatus.h"
#include "cli/MergeResults.h"
#include "cli/ParameterList.h"
#include "cli/Renderer.h"
#include "cli/Summary.h"
#include "cli/SweepRunner.h"
#include "display/BoardCells.h"
#include "io/FdStream.h"
#include "io/OutputPath.h"
#include "io/OutputSignals.h"
#include "io/ParameterFile.h"
#include "io/TerminalText.h"
#include "simulation/Actions.h"
#include "simulation/Commands.h"
#include "simulation/Program.h"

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

// A one-line progress indicator on a terminal's standard error, at most ten updates a second,
// erased when the command ends. Silent when standard error is not a terminal.
class TProgressLine final : public TRepaintHost {
 public:
  // The first line shows after 100 ms, when the cycle limit has been read: short commands
  // print nothing at all.
  TProgressLine()
      : Enabled(::isatty(STDERR_FILENO) == 1), LastShown(std::chrono::steady_clock::now()) {}
  ~TProgressLine() override { Erase(); }

  // SIGINT ends the running command at the end of its cycle (see io/OutputSignals.h).
  bool StopRequested() override { return InterruptRequested(); }
  // Without a terminal nothing is shown: the loading cycle may skip the flag bookkeeping.
  bool RepaintIsQuiet() const override { return !Enabled; }

  void Repaint(const TProgress& progress) override {
    if (!Enabled) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - LastShown < std::chrono::milliseconds(100)) return;
    LastShown = now;
    char line[160];
    std::snprintf(line, sizeof line, "\rnecksim: %s, repeat %d, cycle %d of %d ",
                  std::string(CommandName(progress.Command)).c_str(), progress.RepeatIndex,
                  progress.Cycle, progress.CycleLimit);
    std::fputs(line, stderr);
    std::fflush(stderr);
    Shown = true;
  }

  void Erase() {
    LastShown = std::chrono::steady_clock::now();
    if (!Shown) return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    Shown = false;
  }

 private:
  bool Enabled;
  bool Shown = false;
  std::chrono::steady_clock::time_point LastShown;
};

}  // namespace

int RunBatch(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
             TPngRenderer renderer) {
  TRunOutcome outcome;
  // Standard output is checked once, at the end: its first failed write is kept.
  const auto finishOut = [&] {
    if (const int error = FlushStream(out); error != 0) {
      err << "necksim: cannot write standard output: " << std::strerror(error) << '\n';
      outcome.OutputFailed = true;
    }
    outcome.Interrupted = InterruptRequested();
    return ExitStatus(outcome);
  };

  TBatchOptions options;
  std::vector<TParameterFile> loaded;  // the --load files, in order
  std::optional<TParameterFile> replayed;
  std::optional<TSweepPlan> sweep;
  try {
    options = ParseBatchOptions(arguments);
    if (options.Help) {
      out << BatchUsage();
      return finishOut();
    }
    if (options.Version) {
      out << "necksim " << NECKSIM_VERSION << '\n';
      return finishOut();
    }
    if (options.ListParameters) {
      WriteParameterList(out, *options.ListParameters == "json", LocaleSeparator());
      return finishOut();
    }
    if (!options.MergeResults.empty()) {
      const std::vector<std::string> inputs(options.MergeResults.begin() + 1,
                                            options.MergeResults.end());
      return MergeResultsFiles(options.MergeResults.front(), inputs, err);
    }
    // Every file is read before anything runs: a bad one is a usage error.
    if (options.ReplayPath) {
      replayed = ReadParameterFile(*options.ReplayPath);
      if (!replayed->IsState)
        throw TFileError("'" + *options.ReplayPath +
                         "': a run file holds no actions: --load it instead of replaying it");
      if (!replayed->HasActions)
        throw TFileError(
            "'" + *options.ReplayPath +
            "': the saved state has no \"actions\" record (states saved by "
            "older versions have none), so it cannot be replayed; --load takes its board and mode");
    }
    for (const TBatchAction& action : options.Actions)
      if (action.Kind == TBatchAction::TKind::Load)
        loaded.push_back(ReadParameterFile(action.Text));
    if (IsSweep(options)) {
      TSweepPlan plan =
          MakeSweepPlan(options, loaded, options.DecimalSeparator.value_or(LocaleSeparator()),
                        AvailableProcessors());
      CheckOutputFileOrThrow(plan.ResultsPath);
      if (plan.PointDirectory) CheckOutputDirectoryOrThrow(*plan.PointDirectory, {});
      sweep = std::move(plan);
    }
    CheckBatchOutputs(options, renderer != nullptr);
    // Only now that every check passed: the sweep writes into its point directory as it goes.
    if (sweep && sweep->PointDirectory)
      if (const int error = CreateOutputDirectory(*sweep->PointDirectory); error != 0)
        throw std::invalid_argument(CannotWrite(*sweep->PointDirectory, error));
  } catch (const std::invalid_argument& error) {
    err << "necksim: " << EscapeControls(error.what()) << '\n';
    return ExitUsageError;
  } catch (const TFileError& error) {
    err << "necksim: " << EscapeControls(error.what()) << '\n';
    return ExitUsageError;
  }

  if (sweep) return RunSweep(*sweep, err);

  const char separator =
      replayed ? replayed->DecimalSeparator : options.DecimalSeparator.value_or(LocaleSeparator());
  auto program = MakeBatchProgram(separator);

  {
    TProgressLine progress;
    const auto reportFailure = [&](TCommand command) {
      outcome.PressFailed = true;
      const TPressRecord& press = program->Presses.back();
      err << "necksim: " << CommandName(command) << ": "
          << EscapeControls(press.Error ? *press.Error : std::string());
      // A conversion error names the cell whose text failed, and its parameter.
      if (press.ErrorCell) {
        err << " (cell " << press.ErrorCell->Column << ',' << press.ErrorCell->Row;
        if (const TBoardCell* cell = FindBoardCell(*press.ErrorCell)) err << ' ' << cell->Name;
        err << ')';
      }
      err << '\n';
    };
    if (replayed) {
      for (const TAction& action : replayed->Actions) {
        if (InterruptRequested()) break;
        const bool failed = PerformAction(*program, action, progress).has_value();
        if (action.Op == TAction::TOp::Press) progress.Erase();
        if (failed) reportFailure(action.Command);
      }
    }
    auto nextLoaded = loaded.begin();
    for (const TBatchAction& action : options.Actions) {
      if (InterruptRequested()) break;  // what ran so far is still written
      const TParameterFile* file =
          action.Kind == TBatchAction::TKind::Load ? &*nextLoaded++ : nullptr;
      const bool failed = ApplyBatchAction(*program, action, progress, file);
      if (action.Kind == TBatchAction::TKind::Press) progress.Erase();
      if (failed) reportFailure(action.Command);
    }
  }

  BeginOutputPhase();
  if (!WriteBatchOutputs(options, *program, out, err, renderer)) outcome.OutputFailed = true;
  // With the JSON on standard output the summary goes to standard error, out of its way.
  if (options.Summary) WriteSummary(*program, options.JsonPath == "-" ? err : out);
  return finishOut();
}

int RunBatch(int argc, char** argv, TPngRenderer renderer) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  std::ios::sync_with_stdio(false);
  InstallOutputSignalHandlers();
  TFdOStream out(STDOUT_FILENO);
  return RunBatch(arguments, out, std::cerr, renderer);
}

}  // namespace necksim
