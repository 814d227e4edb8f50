// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How the loading cycle checks the floating-point fault flags.
//
// A cycle runs with plain rounding and reads the flags once, at its end (or before a repaint that
// shows something). When one is raised, the cycle is put back as it started and run again with
// every kept value checked (`Store`), which reports the fault exactly where a check at every
// store reports it, with exactly that check's effects. `EveryStore` runs every cycle that way: it
// is the reference the single check is compared with. The injected fault raises flags at one
// named step of one cycle, for the tests of that comparison; it costs the cycle one test.

#include <cstdint>

namespace necksim {

// The steps of a loading cycle, in their order.
enum class TCycleStep : std::uint8_t {
  Loads,           // the section loads and their sum
  Extremes,        // the most and the least loaded sections, the peak load
  Diameters,       // Chart4's two diameter points (every PlotInterval cycles)
  DeficitSpread,   // LoadDeficit and LoadSpread
  Chart2Sections,  // Chart2's section-number points
  Contour,         // the load spread point and the axis (the contour every 1000 cycles)
  LoadPoint,       // Chart3's load point
  StrainMarks,     // Chart1's strain marks
  RateUpdate,      // the strain rates
  StrainStep,      // the strain step
  Probe,           // the relaxation probe, when one is due
  Elongation,      // the elongation, then the progress text every 100 cycles
  StopTests,       // the stop tests
};

struct TCycleChecks {
  bool EveryStore = false;
  // The cycle (its Cycle when it starts, in any repeat) and step before which InjectFlags
  // (FE_DIVBYZERO, FE_OVERFLOW, FE_INVALID bits) are raised; -1: none.
  std::int32_t InjectCycle = -1;
  TCycleStep InjectStep = TCycleStep::Loads;
  int InjectFlags = 0;
};

}  // namespace necksim
