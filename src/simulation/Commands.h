// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Pressing a button: the command runs over the program to its end or to its first fault, and the
// press is recorded with its error text and, for Execute, its run record.

#include <optional>
#include <string>

#include "simulation/Program.h"
#include "simulation/RepaintHost.h"

namespace necksim {

// Runs `command`; returns the text a message box shows for its error (the full-stop rule
// applied), or nothing when it ended normally. What the command stored or drew before a fault
// stays.
std::optional<std::string> Press(TProgram& program, TCommand command, TRepaintHost& host);
std::optional<std::string> Press(TProgram& program, TCommand command);

}  // namespace necksim
