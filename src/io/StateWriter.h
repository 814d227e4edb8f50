// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's whole state as "necksim-state/1" JSON, and a chart's points as CSV. The batch
// driver and the window's save commands write through these.

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace necksim {

class TProgram;
class TChart;
struct TRunRecord;

// Where and when a state was written: `created` as YYYY-MM-DDTHH:MM:SSZ (UTC), the batch
// driver's arguments (none for the window).
struct TProvenance {
  std::string Created;
  std::optional<std::vector<std::string>> CommandLine;
};

// The present time as `created` writes it.
std::string CreatedNow();

void WriteStateJson(const TProgram& program, std::ostream& out, const TProvenance& provenance);
// Created now, no command line.
void WriteStateJson(const TProgram& program, std::ostream& out);

// One press's run record alone, exactly as the state writes it under "run" (the Python module
// hands it out after each press without writing the whole state).
void WriteRunJson(const TRunRecord& run, std::ostream& out);

// Header "series,x,y", one row per point, series in index order, points in stored order,
// numbers with '.' whatever the locale.
void WriteChartCsv(const TChart& chart, std::ostream& out);

}  // namespace necksim
