// SPDX-License-Identifier: GPL-3.0-or-later
// The loading cycle reads the fault flags once and replays a faulted cycle store by store: after
// a fault at any step of the cycle, the whole written state (charts, labels, notice board, the
// press's error and run record) is byte for byte what a check at every stored value gives, and a
// host that shows the state sees at each repaint what it sees then.
//
// The faults are injected at a named step through the program's cycle checks (every step, also
// those no board reaches in a short run), and arise naturally on random boards of extreme values.

#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "display/BoardCells.h"
#include "io/StateWriter.h"
#include "simulation/Commands.h"
#include "simulation/Program.h"

namespace necksim {
namespace {

// A batch host: shows nothing. `budget` ends long runs as Esc does.
class TQuietHost final : public TRepaintHost {
 public:
  explicit TQuietHost(int budget) : Budget(budget) {}
  void Repaint(const TProgress&) override { ++Cycles; }
  bool RepaintIsQuiet() const override { return true; }
  bool StopRequested() override { return Cycles >= Budget; }

 private:
  int Budget;
  int Cycles = 0;
};

// A host that looks at what it would paint at every `every`-th repaint: the cycle, the charts'
// and labels' revisions, the points of the series a cycle draws and the notice board's
// operations; that painting raises every fault flag, as a window's may. The repaints between
// only count, and the host says they are quiet, as the window does between its clock reads.
class TWatchingHost final : public TRepaintHost {
 public:
  TWatchingHost(const TProgram& program, int budget, int every)
      : Program(program), Budget(budget), Every(every) {}
  bool RepaintIsQuiet() const override { return (Cycles + 1) % Every != 0; }
  void Repaint(const TProgress& progress) override {
    const bool quiet = RepaintIsQuiet();
    ++Cycles;
    if (quiet) return;
    std::ostringstream seen;
    seen << progress.RepeatIndex << ' ' << progress.Cycle << ' ' << progress.CycleLimit;
    for (const TChart& chart : Program.Charts) seen << ' ' << chart.Revision();
    seen << ' ' << Program.Labels.Revision() << ' ' << Program.Image2.Operations().size();
    for (const auto& [chart, series] : {std::pair{0, 5}, {1, 1}, {1, 2}, {1, 3}, {2, 1}})
      if (const TSeries& s = Program.Charts[chart].Series(series); !s.Empty())
        seen << ' ' << s.Size() << ':' << s.Last().X << ',' << s.Last().Y;
    Seen.push_back(seen.str());
    std::feraiseexcept(FE_DIVBYZERO | FE_OVERFLOW | FE_INVALID);
  }
  bool StopRequested() override { return Cycles >= Budget; }

  std::vector<std::string> Seen;

 private:
  const TProgram& Program;
  int Budget;
  int Every;
  int Cycles = 0;
};

using TCells = std::vector<std::pair<TCellAddress, std::string>>;

struct TOutcome {
  std::string State;                  // necksim-state/1 with a fixed `created`
  std::vector<std::string> Repaints;  // what a watching host saw
  std::optional<std::string> Error;   // the Execute press's
  std::int32_t LastCycle = -1;        // of the last repeat
};

std::unique_ptr<TProgram> MakeProgram(const TCells& cells, TMode mode) {
  auto program = std::make_unique<TProgram>();
  program->Board.SetDecimalSeparator('.');
  FormActivate(*program);
  for (const auto& [cell, text] : cells) program->Board.SetCell(cell.Column, cell.Row, text);
  program->Mode = mode;
  return program;
}

std::string StateOf(const TProgram& program) {
  std::ostringstream out;
  WriteStateJson(program, out, TProvenance{"2026-12-22T00:00:00Z", std::nullopt});
  return out.str();
}

// The hosts the cycles run under: `watch` 0 is a quiet host, 1 one that watches every repaint,
// k one that watches every k-th and is quiet between.
const int Hosts[] = {0, 1, 3};

std::string HostName(int watch) {
  return watch == 0 ? "quiet" : watch == 1 ? "watched" : "watched every " + std::to_string(watch);
}

// Heterogeneity, curve and Execute with the given checks; the first two must succeed.
TOutcome RunPresses(const TCells& cells, TMode mode, const TCycleChecks& checks, int watch,
                    int budget = 1 << 30) {
  auto program = MakeProgram(cells, mode);
  TOutcome outcome;
  TQuietHost quiet(budget);
  TWatchingHost watching(*program, budget, std::max(watch, 1));
  TRepaintHost& host = watch > 0 ? static_cast<TRepaintHost&>(watching) : quiet;
  for (TCommand command : {TCommand::Heterogeneity, TCommand::Curve})
    if (auto error = Press(*program, command, host)) ADD_FAILURE() << *error;
  program->CycleChecks = checks;
  outcome.Error = Press(*program, TCommand::Execute, host);
  if (const auto& run = program->Presses.back().Run; run && !run->Repeats.empty())
    outcome.LastCycle = run->Repeats.back().LastCycle;
  outcome.State = StateOf(*program);
  outcome.Repaints = std::move(watching.Seen);
  return outcome;
}

// The once-per-cycle checks against the reference, both under the same board and injection;
// returns the once-per-cycle outcome.
TOutcome ExpectSameAsReference(const TCells& cells, TMode mode, TCycleChecks checks, int watch,
                               int budget = 1 << 30) {
  checks.EveryStore = false;
  const TOutcome once = RunPresses(cells, mode, checks, watch, budget);
  checks.EveryStore = true;
  const TOutcome reference = RunPresses(cells, mode, checks, watch, budget);
  EXPECT_EQ(once.Error, reference.Error);
  EXPECT_EQ(once.LastCycle, reference.LastCycle);
  EXPECT_TRUE(once.State == reference.State) << "the written states differ";
  EXPECT_EQ(once.Repaints.size(), reference.Repaints.size());
  for (std::size_t i = 0; i < once.Repaints.size() && i < reference.Repaints.size(); ++i)
    if (once.Repaints[i] != reference.Repaints[i]) {
      ADD_FAILURE() << "repaint " << i << ": " << once.Repaints[i] << " against "
                    << reference.Repaints[i];
      break;
    }
  return once;
}

// A probe every 19 cycles (the m, E, A mode).
const TCells ProbeBoard = {{{2, 5}, "0.00125"}};

struct TInjectedCase {
  const char* Name;
  TCycleStep Step;
  int Flags;
};

const TInjectedCase InjectedCases[] = {
    {"Loads", TCycleStep::Loads, FE_OVERFLOW},
    {"Extremes", TCycleStep::Extremes, FE_INVALID},
    {"Diameters", TCycleStep::Diameters, FE_DIVBYZERO},
    {"DeficitSpread", TCycleStep::DeficitSpread, FE_OVERFLOW | FE_INVALID},
    {"Chart2Sections", TCycleStep::Chart2Sections, FE_INVALID},
    {"Contour", TCycleStep::Contour, FE_DIVBYZERO | FE_INVALID},
    {"LoadPoint", TCycleStep::LoadPoint, FE_OVERFLOW},
    {"StrainMarks", TCycleStep::StrainMarks, FE_INVALID},
    {"RateUpdate", TCycleStep::RateUpdate, FE_DIVBYZERO},
    {"StrainStep", TCycleStep::StrainStep, FE_OVERFLOW},
    {"Probe", TCycleStep::Probe, FE_INVALID},
    {"Elongation", TCycleStep::Elongation, FE_DIVBYZERO | FE_OVERFLOW},
    {"StopTests", TCycleStep::StopTests, FE_OVERFLOW},
};

void PrintTo(const TInjectedCase& c, std::ostream* out) {
  *out << c.Name;
}

class TInjectedFaultTest : public ::testing::TestWithParam<TInjectedCase> {};

// Cycles of every kind: early (load points every cycle), a diameter cycle, a progress-text
// cycle, a plain one, the one before a probe, a probe's, and cycles checked store by store anyway
// (the 250th, the 1000th).
TEST_P(TInjectedFaultTest, StateAndRepaintsAreTheStoreByStoreOnes) {
  const TInjectedCase& c = GetParam();
  const TOutcome plain = RunPresses({}, TMode::None, {}, false);
  ASSERT_EQ(plain.Error, std::nullopt);
  ASSERT_GT(plain.LastCycle, 1000);
  // The record's PlotInterval: the cycles that draw diameters.
  const auto at = plain.State.find("\"PlotInterval\"");
  ASSERT_NE(at, std::string::npos);
  const int interval = std::stoi(plain.State.substr(plain.State.find(':', at) + 1));
  ASSERT_GT(interval, 1);
  const int diameterCycle = 3 * interval % 250 == 0 ? 5 * interval : 3 * interval;

  for (TMode mode : {TMode::None, TMode::Measure}) {
    const TCells& cells = mode == TMode::Measure ? ProbeBoard : TCells{};
    for (int cycle : {1, 37, diameterCycle, 777, 800, 1000, 250, 17, 18}) {
      for (int watch : Hosts) {
        SCOPED_TRACE(std::string(c.Name) + " at cycle " + std::to_string(cycle) +
                     (mode == TMode::Measure ? ", m, E, A mode, " : ", ") + HostName(watch));
        TCycleChecks checks;
        checks.InjectCycle = cycle;
        checks.InjectStep = c.Step;
        checks.InjectFlags = c.Flags;
        const TOutcome once = ExpectSameAsReference(cells, mode, checks, watch);
        // The fault ends the command in that cycle, or in the next one when nothing is checked
        // after it in its own (the stop tests keep no value); the probe step exists only in the
        // m, E, A mode.
        if (c.Step == TCycleStep::Probe && mode != TMode::Measure) {
          EXPECT_EQ(once.Error, std::nullopt);
          continue;
        }
        ASSERT_NE(once.Error, std::nullopt);
        EXPECT_TRUE(once.LastCycle == cycle || once.LastCycle == cycle + 1) << once.LastCycle;
        if (c.Step != TCycleStep::StopTests) {
          EXPECT_EQ(once.LastCycle, cycle);
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Steps, TInjectedFaultTest, ::testing::ValuesIn(InjectedCases),
                         [](const auto& param) { return std::string(param.param.Name); });

// The error names the fault the first check would name: division by zero before overflow before
// an invalid operation, whatever else the unchecked rest of the cycle raised.
TEST(TInjectedFaultMessageTest, TheFirstCheckNamesTheFault) {
  const std::pair<int, const char*> cases[] = {
      {FE_INVALID, "Invalid floating point operation."},
      {FE_OVERFLOW | FE_INVALID, "Floating point overflow."},
      {FE_DIVBYZERO | FE_OVERFLOW, "Floating point division by zero."}};
  for (const auto& [flags, message] : cases) {
    TCycleChecks checks;
    checks.InjectCycle = 777;
    checks.InjectStep = TCycleStep::StrainMarks;
    checks.InjectFlags = flags;
    const TOutcome once = RunPresses({}, TMode::None, checks, false);
    EXPECT_EQ(once.Error, std::optional<std::string>(message));
    EXPECT_EQ(once.LastCycle, 777);
  }
}

// Without a fault the single check changes nothing either, in every mode, under every host.
TEST(TCycleFaultReplayTest, FaultFreeRunsAreTheStoreByStoreOnes) {
  for (TMode mode : AllModes)
    for (int watch : Hosts) {
      SCOPED_TRACE(std::to_string(static_cast<int>(mode)) + ", " + HostName(watch));
      const TCells& cells = mode == TMode::Measure ? ProbeBoard : TCells{};
      ExpectSameAsReference(cells, mode, {}, watch);
    }
}

// A cell's text far from its default: a real one scaled by a power of ten (or negated, or zero),
// an integer one scaled by a small factor.
std::string ExtremeText(const TBoardCell& cell, std::mt19937& random) {
  if (cell.Reader == TCellReader::Integer) {
    static const int factors[] = {0, -1, 2, 3, 5, 10, 50};
    const int factor = factors[std::uniform_int_distribution<std::size_t>(0, 6)(random)];
    return std::to_string(static_cast<long long>(cell.Default) * factor);
  }
  static const int exponents[] = {-300, -100, -30, -8, -3, -1, 1, 2, 3, 4, 8, 30, 100, 300};
  const int which = std::uniform_int_distribution<int>(0, 15)(random);
  double value = 0;
  if (which < 14)
    value = cell.Default * std::pow(10.0, exponents[which]);
  else if (which == 14)
    value = -cell.Default;
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

// Boards with a few values far from their defaults: whatever step faults, in whichever mode and
// cycle, the state is the store-by-store one.
TEST(TCycleFaultReplayTest, NaturalFaultsOnExtremeBoards) {
  std::mt19937 random(20261222);
  std::bernoulli_distribution change(0.12);
  int faulted = 0, midRun = 0;
  for (int board = 0; board < 600; ++board) {
    TCells cells;
    for (const TBoardCell& cell : BoardCells)
      if (change(random)) cells.push_back({cell.Address, ExtremeText(cell, random)});
    const TMode mode = AllModes[static_cast<std::size_t>(board) % std::size(AllModes)];
    auto stores = MakeProgram(cells, mode);
    if (Press(*stores, TCommand::Heterogeneity) || Press(*stores, TCommand::Curve)) continue;
    SCOPED_TRACE("board " + std::to_string(board));
    const int watch = Hosts[board % 3];
    const TOutcome once = ExpectSameAsReference(cells, mode, {}, watch, 3000);
    if (once.Error && once.Error->find("loating point") != std::string::npos) {
      ++faulted;
      midRun += once.LastCycle > 0;
    }
  }
  // The boards reach faults, some of them after the first cycle (which is checked store by store
  // in any case), where the flags are read once.
  EXPECT_GT(faulted, 5);
  EXPECT_GT(midRun, 2);
}

}  // namespace
}  // namespace necksim
