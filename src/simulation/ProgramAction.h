// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The operations a program can be driven by, as one value: what the program records of every
// change (TProgram::Actions, a saved state's `actions`), and what a batch option, a replay, a
// study's point script and the Python package ask of a program. A load of a file carries the
// parsed file, so that no list of files is kept beside the actions; the program records it as the
// board it left (a TLoadBoard), so that a state replays without the file.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "simulation/Mode.h"

namespace necksim {

enum class TCommand { Heterogeneity, Curve, Execute };

// "heterogeneity", "curve", "execute", and back (nullopt for any other text).
std::string_view CommandName(TCommand command);
std::optional<TCommand> CommandFromName(std::string_view name);

// Where Esc, a close request or SIGINT ended an Execute press: the repeat (RepeatIndex, from 1)
// and its last cycle (the repeat record's LastCycle).
struct TInterrupt {
  std::int32_t Repeat = 0;
  std::int32_t Cycle = 0;
  bool operator==(const TInterrupt&) const = default;
};

// Each kind of action that a program records has the name a saved state's `op` gives it.

// Types `Text` into the cell at column 0..4, row 0..11.
struct TTypeCell {
  static constexpr std::string_view RecordName = "set";
  int Column = 0, Row = 0;
  std::string Text;
  bool operator==(const TTypeCell&) const = default;
};

struct TSelectMode {
  static constexpr std::string_view RecordName = "mode";
  TMode Mode = TMode::None;
  bool operator==(const TSelectMode&) const = default;
};

struct TParameterFile;  // simulation/BoardFile.h

// A run file or a saved state's board and mode. `File` is null until the file is read (the
// option parser only knows the path); every point of a study shares the one parsed copy. Never
// recorded: the program records the load as the board it left.
struct TLoadFile {
  std::string Path;
  std::shared_ptr<const TParameterFile> File;
  bool operator==(const TLoadFile&) const = default;
};

// A load as the program records it: the 60 board texts after it (row by row, columns 0 to 4,
// written with `DecimalSeparator`, the board's separator at the time: the content, not the file
// it came from) and the mode it selected.
struct TLoadBoard {
  static constexpr std::string_view RecordName = "load";
  std::vector<std::string> Board;
  TMode Mode = TMode::None;
  char DecimalSeparator = '.';
  bool operator==(const TLoadBoard&) const = default;
};

struct TMoveRow {
  static constexpr std::string_view RecordName = "move_row";
  int From = 0, To = 0;
  bool operator==(const TMoveRow&) const = default;
};

struct TRestoreDefaults {
  static constexpr std::string_view RecordName = "defaults";
  bool operator==(const TRestoreDefaults&) const = default;
};

// A button press; a replayed press that was interrupted ends at the recorded cycle. The program
// records where a stop request ended it.
struct TPressCommand {
  static constexpr std::string_view RecordName = "press";
  TCommand Command = TCommand::Heterogeneity;
  std::optional<TInterrupt> Interrupt;
  bool operator==(const TPressCommand&) const = default;
};

using TProgramAction = std::variant<TTypeCell, TSelectMode, TLoadFile, TLoadBoard, TMoveRow,
                                    TRestoreDefaults, TPressCommand>;

}  // namespace necksim
