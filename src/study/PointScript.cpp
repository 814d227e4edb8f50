// SPDX-License-Identifier: GPL-3.0-or-later
#include "study/PointScript.h"

#include "simulation/Actions.h"

namespace necksim {

// Replays a script's actions on a freshly activated program, and tells the mode a script ends in
// without running it: the last action that selects or loads one wins, and TMode::None is left when
// there is none.
TMode ScriptMode(const TPointScript& script) {
  TMode mode = TMode::None;
  for (const TProgramAction& action : script.Actions) {
    if (const auto* select = std::get_if<TSelectMode>(&action)) mode = select->Mode;
    if (const auto* load = std::get_if<TLoadFile>(&action); load && load->File)
      mode = load->File->Mode;
    if (const auto* load = std::get_if<TLoadBoard>(&action)) mode = load->Mode;
  }
  return mode;
}

std::unique_ptr<TProgram> MakePointProgram(char separator) {
  auto program = std::make_unique<TProgram>();
  program->Board.SetDecimalSeparator(separator);
  FormActivate(*program);
  return program;
}

TScriptRun RunPointScript(const TPointScript& script, const std::vector<const TBoardCell*>& cells,
                          const std::vector<std::string>& texts, const std::atomic<bool>& stop) {
  TScriptRun run;
  run.Program = MakePointProgram(script.Separator);
  TPointHost host(stop);
  // Goes one step past the last action, so that with ValuesAt equal to the number of actions the
  // values are still typed, after everything else.
  for (std::size_t i = 0; i <= script.Actions.size(); ++i) {
    if (i == script.ValuesAt)
      for (std::size_t axis = 0; axis < cells.size(); ++axis)
        TypeCell(*run.Program, cells[axis]->Address.Column, cells[axis]->Address.Row, texts[axis]);
    if (i == script.Actions.size()) break;
    const TProgramAction& action = script.Actions[i];
    // Only a press is held back by a set stop; other actions still apply. A failed action sets
    // Failed and the script goes on.
    if (PressedCommand(action) && stop.load()) {
      run.Interrupted = true;
      return run;
    }
    if (ApplyAction(*run.Program, action, host)) run.Failed = true;
  }
  run.Interrupted = host.Stopped;
  return run;
}

}  // namespace necksim
