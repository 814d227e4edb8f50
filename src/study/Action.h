// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The operations a program can be driven by, as one value: what a batch option, a replayed
// state's record, a sweep's script and the Python package ask of a program. A load carries the
// file it loads, parsed before anything runs, so that no list of files is kept beside the actions.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "io/ParameterFile.h"
#include "simulation/Program.h"
#include "simulation/RepaintHost.h"

namespace necksim {

// Types `Text` into the cell at column 1..4, row 0..11.
struct TTypeCell {
  int Column = 0, Row = 0;
  std::string Text;
  bool operator==(const TTypeCell&) const = default;
};

struct TSelectMode {
  TMode Mode = TMode::None;
  bool operator==(const TSelectMode&) const = default;
};

// A run file or a saved state's board and mode. `File` is null until the file is read (the
// option parser only knows the path); every point of a study shares the one parsed copy.
struct TLoadFile {
  std::string Path;
  std::shared_ptr<const TParameterFile> File;
};

// A load as a saved state records it: the 60 board texts after it (row by row, columns 0 to 4,
// with the separator of the time) and the mode it selected.
struct TLoadBoard {
  std::vector<std::string> Board;
  TMode Mode = TMode::None;
  char DecimalSeparator = '.';
};

struct TMoveRow {
  int From = 0, To = 0;
};

struct TRestoreDefaults {};

// A button press; a replayed press that was interrupted ends at the recorded cycle.
struct TPressCommand {
  TCommand Command = TCommand::Heterogeneity;
  std::optional<TInterrupt> Interrupt;
};

using TProgramAction = std::variant<TTypeCell, TSelectMode, TLoadFile, TLoadBoard, TMoveRow,
                                    TRestoreDefaults, TPressCommand>;

// The action a state's `actions` record holds (see TProgram::Actions).
TProgramAction ActionOfRecord(const TAction& record);

// Performs `action` through the program's doors (which record it). A press ends when `host`
// asks to stop or at its recorded interrupt. True when it was a press that ended with an error.
// Throws std::invalid_argument for a cell or row outside the board, std::logic_error for a load
// whose file was never read.
bool ApplyAction(TProgram& program, const TProgramAction& action, TRepaintHost& host);

// The command names a press takes (--press, Python's press): each command's own name and
// "profile", the batch interface's other name of the heterogeneity button.
const std::vector<std::pair<std::string_view, TCommand>>& CommandOptionNames();
std::optional<TCommand> CommandFromOptionName(std::string_view name);

// The command of a press, none for any other action.
std::optional<TCommand> PressedCommand(const TProgramAction& action);

}  // namespace necksim
