// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The study's side of the action a program is driven by (the core's TProgramAction,
// simulation/ProgramAction.h, performed by ApplyAction, simulation/Actions.h): the command names
// a press takes and the command of a press.

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "simulation/Actions.h"
#include "simulation/BoardFile.h"
#include "simulation/ProgramAction.h"

namespace necksim {

// The command names a press takes (--press, Python's press): each command's own name and
// "profile", the batch interface's other name of the heterogeneity button.
const std::vector<std::pair<std::string_view, TCommand>>& CommandOptionNames();
std::optional<TCommand> CommandFromOptionName(std::string_view name);

// The command of a press, none for any other action.
std::optional<TCommand> PressedCommand(const TProgramAction& action);

}  // namespace necksim
