// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program-wide state: the board, the random source, the two stores, the charts, the pictures,
// the labels, the selected mode and the record of every press. Commands are functions over it;
// tests create as many independent programs as they like.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "display/Board.h"
#include "display/Chart.h"
#include "display/Labels.h"
#include "display/Overlays.h"
#include "display/Picture.h"
#include "model/RandomSource.h"
#include "model/RelaxationCurve.h"
#include "model/SpecimenProfile.h"
#include "simulation/CycleChecks.h"
#include "simulation/Mode.h"
#include "simulation/ProgramAction.h"
#include "simulation/RunRecord.h"

namespace necksim {

struct TPressRecord {
  TCommand Command = TCommand::Heterogeneity;
  std::optional<std::string> Error;  // the message box text, full-stop rule applied
  // The board cell whose text failed to convert, for a conversion error; none otherwise.
  std::optional<TCellAddress> ErrorCell;
  std::optional<TRunRecord> Run;  // Execute only, once its set-up has finished
};

class TProgram {
 public:
  TProgram();
  TProgram(const TProgram&) = delete;
  TProgram& operator=(const TProgram&) = delete;

  TBoard Board;
  TRandomSource Random;
  TSpecimenProfile Profile;
  TRelaxationCurve Curve;
  std::array<TChart, ChartCount> Charts;  // Chart1 .. Chart4, as their tables
  TPicture Image1;                        // the specimen picture, 440 x 120
  TPicture Image2;                        // the notice board, 154 x 205
  TLabels Labels;                         // Label1 .. Label5 on Chart3
  TMode Mode = TMode::None;
  TOverlays Overlays;  // curves over the chart windows (the window's; no command uses them)
  std::vector<TPressRecord> Presses;
  // Everything that changed the program since it was made, through the doors of
  // simulation/Actions.h (never a TLoadFile: a load is recorded as the board it left).
  std::vector<TProgramAction> Actions;
  TCycleChecks CycleChecks;  // the loading cycle's fault checks (the reference and tests only)
  bool Activated = false;

  TChart& Chart1() { return Charts[0]; }
  TChart& Chart2() { return Charts[1]; }
  TChart& Chart3() { return Charts[2]; }
  TChart& Chart4() { return Charts[3]; }
};

// The first activation of the window: the notice-board title and all 60 board cells with the
// board's decimal separator. Runs once per program: later calls do nothing.
void FormActivate(TProgram& program);

// Makes the program again as it is when made, before its first activation, with `separator` as
// the board's decimal separator: every cell empty, the random source at its start, the stores,
// charts and pictures empty, the labels' first captions, no mode, no overlay, no press and no
// action. A view
// that compares revisions sees the change: the board's, every series' and the labels' revisions
// move on and every picture counts a clear (a replay starts the window's program afresh so).
void ResetProgram(TProgram& program, char separator);

// Writes the captions and defaults again, as the first activation does (the board's context
// menu); the notice board is left as it is. Recorded as a "defaults" action.
void RestoreBoardDefaults(TProgram& program);

}  // namespace necksim
