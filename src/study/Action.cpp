// SPDX-License-Identifier: GPL-3.0-or-later
#include "study/Action.h"

#include <stdexcept>

#include "simulation/Actions.h"
#include "simulation/Commands.h"

namespace necksim {

namespace {
template <class... F>
struct TOverload : F... {
  using F::operator()...;
};
template <class... F>
TOverload(F...) -> TOverload<F...>;
}  // namespace

TProgramAction ActionOfRecord(const TAction& record) {
  switch (record.Op) {
    case TAction::TOp::Set:
      return TTypeCell{record.Column, record.Row, record.Text};
    case TAction::TOp::Mode:
      return TSelectMode{record.Mode};
    case TAction::TOp::Load:
      return TLoadBoard{record.Board, record.Mode, record.DecimalSeparator};
    case TAction::TOp::MoveRow:
      return TMoveRow{record.From, record.To};
    case TAction::TOp::Defaults:
      return TRestoreDefaults{};
    case TAction::TOp::Press:
      return TPressCommand{record.Command, record.Interrupt};
  }
  throw std::logic_error("an action record of no known kind");
}

bool ApplyAction(TProgram& program, const TProgramAction& action, TRepaintHost& host) {
  return std::visit(TOverload{
                        [&](const TTypeCell& set) {
                          if (!TBoard::IsCell(set.Column, set.Row))
                            throw std::invalid_argument("no board cell at column " +
                                                        std::to_string(set.Column) + ", row " +
                                                        std::to_string(set.Row));
                          TypeCell(program, set.Column, set.Row, set.Text);
                          return false;
                        },
                        [&](const TSelectMode& mode) {
                          SelectMode(program, mode.Mode);
                          return false;
                        },
                        [&](const TLoadFile& load) {
                          if (!load.File)
                            throw std::logic_error("'" + load.Path + "' was never read");
                          ApplyParameterFile(program, *load.File);
                          return false;
                        },
                        [&](const TLoadBoard& load) {
                          // The core's replay of a record checks the board's size and records the
                          // load.
                          TAction record;
                          record.Op = TAction::TOp::Load;
                          record.Board = load.Board;
                          record.Mode = load.Mode;
                          record.DecimalSeparator = load.DecimalSeparator;
                          PerformAction(program, record, host);
                          return false;
                        },
                        [&](const TMoveRow& move) {
                          TAction record;
                          record.Op = TAction::TOp::MoveRow;
                          record.From = move.From;
                          record.To = move.To;
                          PerformAction(program, record, host);
                          return false;
                        },
                        [&](const TRestoreDefaults&) {
                          RestoreBoardDefaults(program);
                          return false;
                        },
                        [&](const TPressCommand& press) {
                          if (!press.Interrupt)
                            return Press(program, press.Command, host).has_value();
                          TReplayHost replay(host, press.Interrupt);
                          return Press(program, press.Command, replay).has_value();
                        },
                    },
                    action);
}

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
