// SPDX-License-Identifier: GPL-3.0-or-later
#include "simulation/Commands.h"

#include <new>

#include "model/RelaxationCurve.h"
#include "model/SpecimenProfile.h"
#include "platform/Arithmetic.h"
#include "platform/CommandError.h"
#include "simulation/Execute.h"

namespace necksim {

std::optional<std::string> Press(TProgram& program, TCommand command, TRepaintHost& host) {
  TPressRecord press;
  press.Command = command;
  const TModelFloatControl control;
  try {
    TFaultScope faults;
    switch (command) {
      case TCommand::Heterogeneity:
        MakeSpecimenProfile(program.Board, program.Random, program.Profile, program.Image1);
        break;
      case TCommand::Curve:
        BuildRelaxationCurve(program.Board, program.Curve, program.Chart1());
        break;
      case TCommand::Execute:
        Execute(program, host, press.Run);
        break;
    }
  } catch (const TCommandError& error) {
    press.Error = MessageBoxText(error.Message());
    if (const auto& cell = error.Cell()) press.ErrorCell = TCellAddress{cell->Column, cell->Row};
  } catch (const std::bad_alloc&) {
    // What the command stored before it ran out stays, as after any other fault; its run
    // record was closed on the way out (Execute).
    press.Error = MessageBoxText(Messages::OutOfMemory);
  }
  TPressCommand action{command, std::nullopt};
  if (press.Run && !press.Run->Repeats.empty()) {
    const TRepeatRecord& last = press.Run->Repeats.back();
    if (last.StopCode == TStopCode::Interrupted)
      action.Interrupt = TInterrupt{last.RepeatIndex, last.LastCycle};
  }
  // The two records stay in step even when memory runs out between them.
  program.Actions.emplace_back(std::move(action));
  try {
    program.Presses.push_back(std::move(press));
  } catch (...) {
    program.Actions.pop_back();
    throw;
  }
  return program.Presses.back().Error;
}

std::optional<std::string> Press(TProgram& program, TCommand command) {
  TNoRepaint host;
  return Press(program, command, host);
}

}  // namespace necksim
