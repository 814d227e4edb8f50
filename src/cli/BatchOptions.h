// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Parsing of the batch options into actions and outputs; every usage error is found here,
// before anything runs.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "simulation/Program.h"
#include "study/Action.h"

namespace necksim {

struct TBatchOptions {
  // --set, --mode, --load and --press in order; a load's file is read once parsing succeeded.
  std::vector<TProgramAction> Actions;
  std::vector<std::string> Arguments;    // as given, for the state's command_line
  std::optional<char> DecimalSeparator;  // the last --decimal-separator
  std::optional<std::string> JsonPath;   // "-" is standard output
  std::optional<std::string> CsvDirectory;
  std::optional<std::string> PngDirectory;
  std::optional<std::string> SaveRunPath;
  // --replay: a saved state whose actions run first, on a program with the state's separator.
  std::optional<std::string> ReplayPath;
  std::optional<std::string> ListParameters;  // "text" or "json"
  // A parameter study (see cli/SweepPlan.h): each --sweep's NAME=VALUES in order, and its outputs.
  std::vector<std::string> Sweeps;
  std::optional<std::string> ResultsPath;
  std::optional<std::string> PointDirectory;
  std::optional<std::string> PointOutputs;  // "json", "csv" or "json,csv"
  std::optional<int> Jobs;
  struct TShard {
    std::int64_t Index = 0, Count = 1;
  };
  std::optional<TShard> Shard;
  // A sampling design (study/SampleDesign.h): --design KIND:N with each --vary NAME=DISTRIBUTION
  // in order, --seed (the design's engine) and --scramble (Sobol only); --replicates K runs each
  // point on K specimens (study/Specimens.h).
  std::optional<std::string> Design;
  std::vector<std::string> Varied;
  std::optional<std::uint64_t> Seed;
  bool Scramble = false;
  std::optional<std::int64_t> Replicates;
  // --resume: the study goes on from the complete runs of FILE.partial (study/PartialResults.h).
  bool Resume = false;
  bool Summary = false;
  bool Help = false;
  bool Version = false;
};

// A job of its own, with no other option: an output and its input files.
struct TFilesJob {
  std::string Output;
  std::vector<std::string> Inputs;
};
// necksim --merge-results OUT FILE...
using TMergeJob = TFilesJob;
// The merge job when the arguments ask for one, none otherwise; throws std::invalid_argument
// when --merge-results is not alone on its line or has no input.
std::optional<TMergeJob> ParseMergeJob(const std::vector<std::string>& arguments);

// necksim --statistics OUT RESULTS...: a job of its own as well (cli/StatisticsJob.h).
using TStatisticsJob = TFilesJob;
std::optional<TStatisticsJob> ParseStatisticsJob(const std::vector<std::string>& arguments);

// The jobs of the batch driver, one function each (cli/BatchDriver.cpp); the merge is found
// before the other options are parsed.
enum class TBatchJob { Help, Version, ListParameters, Replay, Sweep, Run };
TBatchJob JobOf(const TBatchOptions& options);

// True when the options ask for a sweep (--sweep, --design or one of their own options).
bool IsSweep(const TBatchOptions& options);

// Throws std::invalid_argument with a one-line message for a usage error.
TBatchOptions ParseBatchOptions(const std::vector<std::string>& arguments);

// The usage text of --help (cli/BatchUsage.cpp).
std::string BatchUsage();

// Every option ParseBatchOptions and ParseMergeJob accept, "-h" included.
std::vector<std::string_view> BatchOptionNames();

}  // namespace necksim
