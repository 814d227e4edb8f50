// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one interface the core calls while a command runs: once per loading cycle, the immediate
// repaint. The window repaints what changed, the batch driver updates its progress line, tests do
// what they need. The core never waits for the screen.

#include <cstdint>

#include "simulation/Program.h"

namespace necksim {

struct TProgress {
  TCommand Command = TCommand::Execute;
  std::int32_t RepeatIndex = 0;
  std::int32_t RepeatCount = 0;
  std::int32_t Cycle = 0;
  std::int32_t CycleLimit = 0;  // as last read by the stop test (0 before the first read)
};

class TRepaintHost {
 public:
  virtual ~TRepaintHost() = default;
  // The immediate repaint, once per cycle after the strain step (and the probe, when one is due)
  // and before the elongation. Runs with the floating-point flags saved, unless the host is quiet.
  virtual void Repaint(const TProgress& progress) = 0;
  // True for a host whose Repaint shows nothing, changes nothing and raises no floating-point
  // flag, and whose StopRequested raises none either (a batch run without a progress line). The
  // loading cycle then saves no flags around the repaint and reads the flags once per cycle; for
  // another host it reads them before the repaint too, so that the repaint sees only what a
  // check at every stored value would have let through. Asked before every cycle's repaint, about
  // that repaint: a host may be quiet on some cycles only.
  virtual bool RepaintIsQuiet() const { return false; }
  // Asked at the end of every cycle that passed its stop tests; true ends the repeat with the stop
  // message "Расчёт прерван пользователем", and no further repeat runs.
  virtual bool StopRequested() { return false; }
  // The same question with the progress the cycle's repaint was given (its Cycle becomes the
  // repeat record's LastCycle when the repeat stops here); hosts that replay a recorded stop need
  // it, the others answer StopRequested().
  virtual bool StopRequestedAt(const TProgress&) { return StopRequested(); }
};

class TNoRepaint final : public TRepaintHost {
 public:
  void Repaint(const TProgress&) override {}
  bool RepaintIsQuiet() const override { return true; }
};

}  // namespace necksim
