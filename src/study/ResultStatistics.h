// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The statistics table of a study's results (necksim --statistics, necksim.statistics): one row
// per point and repeat, summarising the runs of its specimens. The same function serves the
// batch driver and the Python package, so both give the same columns and numbers.
//
// The columns, in order:
// - the point's own columns, from its first row: every column of the results table except
//   specimen, the run outputs below, StopCode, StopMessage, Error, SweepId and SweepPoints;
// - Specimens (the point's rows), Errors (rows with an error), and for each stop code (the six
//   the program knows, then "none" for a row without a stop) Stops_<code> (rows) and
//   StopShare_<code> (their share of Specimens, 0 .. 1);
// - for each run output the results table holds (LastCycle, Elongation, ReferenceLoad_kG,
//   PeakLoad_kG, PeakLoadCycle, NeckDiameter_mm, and in the m, E, A mode MeasuredE_kG_mm2,
//   MeasuredA_1_s, MLocal, MHomogeneous, MAverage, Probes; ReferenceLoad_N and PeakLoad_N), and
//   then for ElongationNeckRate (the Elongation of the runs that stopped by neck_rate only: a run
//   stopped at a limit did not break): <output>_n (the non-empty values), _mean, _sd, _q05,
//   _q50, _q95, _ci_low, _ci_high and _ci (the interval's method, "bootstrap" or "t", empty
//   below two values); the unit stays in the name (PeakLoad_kG_mean);
// - BootstrapResamples and BootstrapSeed, then SweepId and SweepPoints when the table has them.
// Each column the statistics add carries its title (TResultColumn::Title) for the table's
// metadata: what it counts or which statistic of which quantity it is, in that quantity's unit.
// The bootstrap of output o at point p, repeat r draws from the design engine seeded with
// MixSeed(MixSeed(MixSeed(seed, p), r), o), o the output's place in the list above (0 ..), so that
// a point's interval does not depend on the other points of the table or their order.

#include <cstdint>
#include <vector>

#include "io/ResultsTable.h"
#include "study/SampleStatistics.h"

namespace necksim {

struct TResultsTable {
  std::vector<TResultColumn> Columns;
  std::vector<TResultRow> Rows;  // each in the columns' order and types
};

struct TStatisticsOptions {
  TIntervalOptions Interval;
  std::uint64_t Seed = 0;
};

// Groups by the point and repeat columns (both needed: std::invalid_argument otherwise), in the
// order of point, then repeat.
TResultsTable ResultStatistics(const TResultsTable& results, const TStatisticsOptions& options);

}  // namespace necksim
