// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A host that asks to stop after a number of cycles of one press, as Esc, a close request or
// Ctrl+C would.

#include "simulation/RepaintHost.h"

namespace necksim::support {

class TStopAfter final : public TRepaintHost {
 public:
  explicit TStopAfter(int cycles) : Left(cycles) {}
  void Repaint(const TProgress&) override {}
  bool StopRequested() override { return --Left <= 0; }

 private:
  int Left;
};

}  // namespace necksim::support
