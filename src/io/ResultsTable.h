// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The results table of a parameter study: one row per repeat record of the last Execute press of
// each grid point, typed, so that the batch sweep's CSV and JSON Lines files and any other caller
// (a Python binding building a data frame) see the same columns with the same types. Qt-free.

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "simulation/Mode.h"

namespace necksim {

class TProgram;

// The type of a column's values; any value may also be empty (no run record, no probe, a field
// the repeat could not fill).
enum class TResultType { Integer, Real, Text };

// The version of the column set ResultColumns gives (the results metadata records it).
inline constexpr int ResultColumnsVersion = 2;

struct TResultColumn {
  std::string Name;  // a plain identifier, the unit as a suffix where there is one
  TResultType Type;
  std::string_view Unit;  // "" for a count, a ratio or a text
  // What the column holds, in English, where a table's own columns say it (the statistics
  // table's); "" for a results column, whose title the metadata looks up by its name.
  std::string Title = {};
};

// Empty, an integer, a double or a text, in the column's type.
using TResultValue = std::variant<std::monostate, std::int64_t, double, std::string>;
using TResultRow = std::vector<TResultValue>;

// A swept parameter's name and the text typed into its cell at this point.
using TSweptValue = std::pair<std::string, std::string>;

// Identifies the rows of one sweep: the same for every shard of it, and the grid's point count
// (the merge of shard tables checks that every point is there).
struct TSweepIdentity {
  std::string SweepId;
  std::int64_t Points = 0;
};

// The columns, in order: point, each swept parameter's name (its typed text), Mode, repeat,
// LoadingRate_1_s, Temperature_K, TimeStep_s, LastCycle, Elongation, StopCode, StopMessage,
// ReferenceLoad_kG, PeakLoad_kG, PeakLoadCycle, NeckDiameter_mm, Error; in the m, E, A mode also
// MeasuredE_kG_mm2, MeasuredA_1_s, MLocal, MHomogeneous, MAverage, Probes; then SweepId and
// SweepPoints; then the columns of version 2, ReferenceLoad_N and PeakLoad_N. A new version only
// adds columns, after the last. `sweptNames` must not repeat a fixed column's name.
std::vector<TResultColumn> ResultColumns(const std::vector<std::string>& sweptNames, TMode mode);

// The place of the column named `name` among `columns`, none when there is no such column.
std::optional<std::size_t> ColumnIndex(const std::vector<TResultColumn>& columns,
                                       std::string_view name);

// The rows of grid point `point` after its script ran in `program`: one per repeat record of the
// last Execute press, or one with the run fields empty when no Execute press left a run record
// (or its run has no repeat). `Error` holds the program's first press error on every row; the
// mode is the program's mode, which selects the m, E, A columns as ResultColumns does.
std::vector<TResultRow> ResultRows(const TProgram& program, std::int64_t point,
                                   const std::vector<TSweptValue>& swept,
                                   const TSweepIdentity& identity = {});

// CSV after RFC 4180: comma-separated, CRLF line ends, a field quoted when it holds a comma, a
// quote, CR or LF (quotes doubled); numbers with '.' in their shortest round-trip form, an empty
// value as an empty field. UTF-8 without BOM.
void WriteResultsCsvHeader(const std::vector<TResultColumn>& columns, std::ostream& out);
void WriteResultsCsvRow(const TResultRow& row, std::ostream& out);
// The last line of a table whose sweep stopped early.
void WriteResultsCsvIncomplete(std::int64_t done, std::int64_t total, std::ostream& out);

// JSON Lines: one object per row with the columns as keys in order, an empty value as null.
void WriteResultsJsonRow(const std::vector<TResultColumn>& columns, const TResultRow& row,
                         std::ostream& out);
void WriteResultsJsonIncomplete(std::int64_t done, std::int64_t total, std::ostream& out);

// One CSV field as RFC 4180 wants it.
std::string CsvField(std::string_view text);

// The table formats, chosen by the file name's ending (.csv or .jsonl); none for another ending.
enum class TResultsFormat { Csv, JsonLines };
std::optional<TResultsFormat> ResultsFormatOf(std::string_view path);

}  // namespace necksim
