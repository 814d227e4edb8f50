// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/BatchDriver.h"

#include <unistd.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>

#include "Version.h"
#include "cli/BatchOptions.h"
#include "cli/BatchScript.h"
#include "cli/MergeResults.h"
#include "cli/ParameterList.h"
#include "cli/Renderer.h"
#include "cli/Summary.h"
#include "cli/SweepRunner.h"
#include "io/JsonWriter.h"
#include "io/ParameterFile.h"
#include "io/RunFileWriter.h"
#include "io/StateWriter.h"
#include "simulation/Commands.h"
#include "simulation/Program.h"

namespace necksim {

namespace {
namespace fs = std::filesystem;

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

void CheckWritableFile(const std::string& path) {
  if (path == "-") return;
  const fs::path file(path);
  std::error_code error;
  if (fs::is_directory(file, error))
    throw std::invalid_argument("cannot write '" + path + "': it is a directory");
  const fs::path parent = file.has_parent_path() ? file.parent_path() : fs::path(".");
  if (!fs::is_directory(parent, error) || ::access(parent.c_str(), W_OK) != 0 ||
      (fs::exists(file, error) && ::access(file.c_str(), W_OK) != 0))
    throw std::invalid_argument("cannot write '" + path + "'");
}

void PrepareDirectory(const std::string& path) {
  std::error_code error;
  fs::create_directories(path, error);
  if (!fs::is_directory(path) || ::access(path.c_str(), W_OK) != 0)
    throw std::invalid_argument("cannot write into directory '" + path + "'");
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
  TBatchOptions options;
  std::vector<TParameterFile> loaded;  // the --load files, in order
  std::optional<TSweepPlan> sweep;
  try {
    options = ParseBatchOptions(arguments);
    if (options.Help) {
      out << BatchUsage();
      return 0;
    }
    if (options.Version) {
      out << "necksim " << NECKSIM_VERSION << '\n';
      return 0;
    }
    if (options.ListParameters) {
      WriteParameterList(out, *options.ListParameters == "json", LocaleSeparator());
      return 0;
    }
    if (!options.MergeResults.empty()) {
      const std::vector<std::string> inputs(options.MergeResults.begin() + 1,
                                            options.MergeResults.end());
      return MergeResultsFiles(options.MergeResults.front(), inputs, err);
    }
    // Every file is read before anything runs: a bad one is a usage error.
    for (const TBatchAction& action : options.Actions)
      if (action.Kind == TBatchAction::TKind::Load)
        loaded.push_back(ReadParameterFile(action.Text));
    if (IsSweep(options)) {
      TSweepPlan plan =
          MakeSweepPlan(options, loaded, options.DecimalSeparator.value_or(LocaleSeparator()),
                        AvailableProcessors());
      CheckWritableFile(plan.ResultsPath);
      if (plan.PointDirectory) PrepareDirectory(*plan.PointDirectory);
      sweep = std::move(plan);
    }
    if (options.JsonPath) CheckWritableFile(*options.JsonPath);
    if (options.SaveRunPath) CheckWritableFile(*options.SaveRunPath);
    if (options.PngDirectory && renderer == nullptr)
      throw std::invalid_argument("--png is not available in this build (no window toolkit)");
    if (options.CsvDirectory) PrepareDirectory(*options.CsvDirectory);
    if (options.PngDirectory) PrepareDirectory(*options.PngDirectory);
  } catch (const std::invalid_argument& error) {
    err << "necksim: " << error.what() << '\n';
    return 2;
  } catch (const TFileError& error) {
    err << "necksim: " << error.what() << '\n';
    return 2;
  }

  if (sweep) return RunSweep(*sweep, err);

  auto program = MakeBatchProgram(options.DecimalSeparator.value_or(LocaleSeparator()));

  bool failed = false;
  {
    TProgressLine progress;
    auto nextLoaded = loaded.begin();
    for (const TBatchAction& action : options.Actions) {
      const TParameterFile* file =
          action.Kind == TBatchAction::TKind::Load ? &*nextLoaded++ : nullptr;
      if (ApplyBatchAction(*program, action, progress, file)) failed = true;
      if (action.Kind == TBatchAction::TKind::Press) progress.Erase();
    }
  }

  int status = failed ? 1 : 0;
  if (options.JsonPath) {
    if (*options.JsonPath == "-") {
      WriteStateJson(*program, out);
    } else {
      std::ofstream file(*options.JsonPath, std::ios::binary);
      WriteStateJson(*program, file);
      if (!file) {
        err << "necksim: writing '" << *options.JsonPath << "' failed\n";
        status = 2;
      }
    }
  }
  if (options.SaveRunPath) {
    std::ofstream file(*options.SaveRunPath, std::ios::binary);
    WriteRunFile(program->Board, program->Mode, file);
    file.close();
    if (!file) {
      err << "necksim: writing '" << *options.SaveRunPath << "' failed\n";
      status = 2;
    }
  }
  if (options.CsvDirectory) {
    for (const TChart& chart : program->Charts) {
      const fs::path path =
          fs::path(*options.CsvDirectory) / (std::string(chart.Style().Name) + ".csv");
      std::ofstream file(path, std::ios::binary);
      WriteChartCsv(chart, file);
      if (!file) {
        err << "necksim: writing '" << path.string() << "' failed\n";
        status = 2;
      }
    }
  }
  if (options.PngDirectory) {
    if (const std::string problem = renderer(*program, *options.PngDirectory); !problem.empty()) {
      err << "necksim: " << problem << '\n';
      status = 2;
    }
  }
  if (options.Summary) WriteSummary(*program, out);
  return status;
}

int RunBatch(int argc, char** argv, TPngRenderer renderer) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  std::ios::sync_with_stdio(false);
  return RunBatch(arguments, std::cout, std::cerr, renderer);
}

}  // namespace necksim
