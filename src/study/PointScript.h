// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A point's script: what every point of a study does to a fresh program, the point's values
// typed at one place in it. A batch run is the script of a single point without values, so a
// point computes exactly what `necksim` with the same options does.

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "display/BoardCells.h"
#include "simulation/Program.h"
#include "simulation/RepaintHost.h"
#include "study/Action.h"

namespace necksim {

struct TPointScript {
  char Separator = '.';
  std::vector<TProgramAction> Actions;  // without the point's values
  std::size_t ValuesAt = 0;             // the values are typed before Actions[ValuesAt]
};

// The mode the script leaves selected (its last --mode, or the mode its last load selected):
// it decides the results table's columns.
TMode ScriptMode(const TPointScript& script);

// A fresh program as a batch run starts it: the board's separator set, then the first
// activation (the defaults, the notice board); the random source at its start.
std::unique_ptr<TProgram> MakePointProgram(char separator);

// A point's host: no repaint; a set `stop` ends the running press at the end of its cycle.
class TPointHost final : public TRepaintHost {
 public:
  explicit TPointHost(const std::atomic<bool>& stop) : Stop(stop) {}
  void Repaint(const TProgress&) override {}
  // Shows nothing and raises no flag: the loading cycle reads the flags once per cycle.
  bool RepaintIsQuiet() const override { return true; }
  bool StopRequested() override {
    if (!Stop.load(std::memory_order_relaxed)) return false;
    Stopped = true;
    return true;
  }
  bool Stopped = false;

 private:
  const std::atomic<bool>& Stop;
};

struct TScriptRun {
  std::unique_ptr<TProgram> Program;
  bool Failed = false;       // a press ended with an error
  bool Interrupted = false;  // the stop request ended it: not a finished point
};

// Runs `script` in a fresh program, `texts[i]` typed into `cells[i]` before Actions[ValuesAt].
// No press starts once `stop` is set.
TScriptRun RunPointScript(const TPointScript& script, const std::vector<const TBoardCell*>& cells,
                          const std::vector<std::string>& texts, const std::atomic<bool>& stop);

}  // namespace necksim
