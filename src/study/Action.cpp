// SPDX-License-Identifier: GPL-3.0-or-later
#include "study/Action.h"

namespace necksim {

// Translates the names a user may give into commands, and extracts the command from a press
// action. The lookup walks the same table that callers can list, so an entry added there is both
// listed and accepted. An unknown name or another kind of action yields nullopt.
const std::vector<std::pair<std::string_view, TCommand>>& CommandOptionNames() {
  static const std::vector<std::pair<std::string_view, TCommand>> names = {
      {CommandName(TCommand::Heterogeneity), TCommand::Heterogeneity},
      {"profile", TCommand::Heterogeneity},
      {CommandName(TCommand::Curve), TCommand::Curve},
      {CommandName(TCommand::Execute), TCommand::Execute},
  };
  return names;
}

std::optional<TCommand> CommandFromOptionName(std::string_view name) {
  for (const auto& [known, command] : CommandOptionNames())
    if (known == name) return command;
  return std::nullopt;
}

std::optional<TCommand> PressedCommand(const TProgramAction& action) {
  if (const auto* press = std::get_if<TPressCommand>(&action)) return press->Command;
  return std::nullopt;
}

}  // namespace necksim
