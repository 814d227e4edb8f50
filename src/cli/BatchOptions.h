// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Parsing of the batch options into actions and outputs; every usage error is found here,
// before anything runs.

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
  std::optional<char> DecimalSeparator;  // the last --decimal-separator
  std::optional<std::string> JsonPath;   // "-" is standard output
  std::optional<std::string> CsvDirectory;
  std::optional<std::string> PngDirectory;
  std::optional<std::string> SaveRunPath;
  std::optional<std::string> ListParameters;  // "text" or "json"
  bool Summary = false;
  bool Help = false;
  bool Version = false;
};

// Throws std::invalid_argument with a one-line message for a usage error.
TBatchOptions ParseBatchOptions(const std::vector<std::string>& arguments);

// The usage text of --help.
std::string BatchUsage();

}  // namespace necksim
