// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Parsing of the batch options into actions and outputs; every usage error is found here,
// before anything runs.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "simulation/Program.h"

namespace necksim {

struct TBatchAction {
  enum class TKind { Set, Mode, Press, Load } Kind = TKind::Set;
  int Column = 0, Row = 0;
  std::string Text;                            // Set; Load: the file's path
  TMode Mode = TMode::None;                    // Mode
  TCommand Command = TCommand::Heterogeneity;  // Press
};

struct TBatchOptions {
  std::vector<TBatchAction> Actions;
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
  // necksim --merge-results OUT FILE...: OUT first, then the shard tables.
  std::vector<std::string> MergeResults;
  bool Summary = false;
  bool Help = false;
  bool Version = false;
};

// True when the options ask for a sweep (--sweep or one of its own options).
bool IsSweep(const TBatchOptions& options);

// Throws std::invalid_argument with a one-line message for a usage error.
TBatchOptions ParseBatchOptions(const std::vector<std::string>& arguments);

// The usage text of --help.
std::string BatchUsage();

}  // namespace necksim
