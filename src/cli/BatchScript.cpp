// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/BatchScript.h"

#include "simulation/Actions.h"
#include "simulation/Commands.h"

namespace necksim {

// Builds the program on the heap and hands its ownership to the caller, ready for
// ApplyBatchAction.
std::unique_ptr<TProgram> MakeBatchProgram(char separator) {
  auto program = std::make_unique<TProgram>();
  // Set before FormActivate so that whatever the activation does already runs under the chosen
  // separator.
  program->Board.SetDecimalSeparator(separator);
  FormActivate(*program);
  return program;
}

// Passes the action on by its kind; only a press can give true, the other kinds report no error.
bool ApplyBatchAction(TProgram& program, const TBatchAction& action, TRepaintHost& host,
                      const TParameterFile* file) {
  switch (action.Kind) {
    case TBatchAction::TKind::Set:
      TypeCell(program, action.Column, action.Row, action.Text);
      return false;
    case TBatchAction::TKind::Mode:
      SelectMode(program, action.Mode);
      return false;
    case TBatchAction::TKind::Load:
      // A load without a file does nothing and is not counted as an error, so the caller has to
      // pass the file it read.
      if (file) ApplyParameterFile(program, *file);
      return false;
    case TBatchAction::TKind::Press:
      // Only the presence of an error is passed on; its content is dropped here.
      return Press(program, action.Command, host).has_value();
  }
  return false;
}

}  // namespace necksim
