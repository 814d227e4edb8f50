// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A study's results tables read back whole and typed, for the statistics job: CSV or JSON Lines
// as the results writers write them. A column the results table defines gets its type and unit
// (point and specimen integers; the run columns as ResultColumns gives them); any other column,
// a swept or varied parameter's, is a text, as typed into its cell.

#include <string>
#include <vector>

#include "study/ResultStatistics.h"

namespace necksim {

// The rows of every table in turn (the shards of one study, say). Throws std::invalid_argument
// with a one-line message for an unreadable file, a name not ending in .csv or .jsonl, tables of
// different columns, a malformed row or value, and a table that ends "incomplete".
TResultsTable ReadResultsTables(const std::vector<std::string>& paths);

}  // namespace necksim
