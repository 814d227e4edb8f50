// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The doors through which a program changes, each recording its action in TProgram::Actions, and
// the one way of performing an action (simulation/ProgramAction.h), recorded or asked for. A
// program made afresh with the same decimal separator that performs the same actions again ends in
// the same state, since the model is deterministic; an interrupted press records where it ended so
// that the replay ends it there too.

#include <optional>
#include <string>

#include "simulation/Program.h"
#include "simulation/RepaintHost.h"

namespace necksim {

// The program's changes through their one door each, recording the action.
void TypeCell(TProgram& program, int column, int row, std::string text);
void SelectMode(TProgram& program, TMode mode);
void MoveBoardRow(TProgram& program, int from, int to);
// Records the board and mode as they are now as a load (call after a load has typed them).
void RecordLoad(TProgram& program);

// Performs `action` through the program's doors (which record it): a recorded action again, or
// one a batch option, a study's point or Python asks for. A press ends at its recorded interrupt
// or when `host` asks to stop, whichever comes first; returns its error text, if any (nothing
// for any other action). Throws std::invalid_argument for a cell or row outside the board or a
// recorded load of another size than the board's, std::logic_error for a load whose file was
// never read.
std::optional<std::string> ApplyAction(TProgram& program, const TProgramAction& action,
                                       TRepaintHost& host);

// A host that asks to stop at the end of the cycle `interrupt` names, or when `inner` asks; the
// repaint is `inner`'s.
class TReplayHost final : public TRepaintHost {
 public:
  TReplayHost(TRepaintHost& inner, std::optional<TInterrupt> interrupt)
      : Inner(inner), At(interrupt) {}
  void Repaint(const TProgress& progress) override { Inner.Repaint(progress); }
  // The recorded stop is a comparison of integers: quiet exactly when `inner` is.
  bool RepaintIsQuiet() const override { return Inner.RepaintIsQuiet(); }
  bool StopRequested() override { return Inner.StopRequested(); }
  bool StopRequestedAt(const TProgress& progress) override;

 private:
  TRepaintHost& Inner;
  std::optional<TInterrupt> At;
};

}  // namespace necksim
