// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The sidecar that describes a results table: FILE-metadata.json beside FILE, in the form of W3C
// "CSV on the Web" table metadata (the "{+url}-metadata.json" a CSVW processor looks for), used
// for JSON Lines tables too. The standard part names the table (url), its dialect and every
// column's name, title, datatype and unit (schema:unitText); necksim's own annotations, prefixed
// "necksim:", hold the version, the command line, the fixed settings (the whole base board and
// mode, the actions after the point's values) and the design. docs/schema/
// necksim-results-metadata-1.schema.json describes the file.

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "io/ResultsTable.h"
#include "simulation/Mode.h"

namespace necksim {

class TProgram;

inline constexpr const char* ResultsMetadataFormat = "necksim-results-metadata/1";

struct TResultsAxis {
  std::string Name;                 // the parameter
  std::int64_t Size = 0;            // its number of values
  std::vector<std::string> Values;  // the texts typed, all of them (or the first and last of a
                                    // very long axis)
};

struct TResultsMetadata {
  std::string Table;  // the table's file name, as the url relative to the metadata file
  TResultsFormat Format = TResultsFormat::Csv;
  std::string Created;  // UTC, YYYY-MM-DDTHH:MM:SSZ
  std::optional<std::vector<std::string>> CommandLine;
  // The fixed settings: the board's separator, every value cell's text and the mode after the
  // options before a point's values, and the options after them (what every point presses).
  char DecimalSeparator = '.';
  TMode Mode = TMode::None;
  std::vector<std::pair<std::string, std::string>> Board;  // (parameter name, text)
  std::vector<std::string> After;                          // "--press execute", "--set 1,3=2"
  // The design: "grid" (the axes' full product), "single" (one run, no axes).
  std::string Design = "grid";
  std::vector<TResultsAxis> Axes;
  std::int64_t Points = 1;
  std::int64_t ShardIndex = 0, ShardCount = 1;
  std::optional<std::uint64_t> Seed;
  std::string SweepId;
  std::vector<std::string> MergedFrom;  // --merge-results: the tables joined
  std::vector<TResultColumn> Columns;
};

// FILE-metadata.json for the table FILE.
std::string ResultsMetadataPath(const std::string& table);

// Fills the fixed board settings (separator, every value cell, mode) from `program`.
void TakeFixedSettings(TResultsMetadata& metadata, const TProgram& program);

// The metadata as pretty-printed JSON (UTF-8); without `fixedKnown` (a merged table whose
// inputs had no sidecar) "necksim:fixed" is null.
void WriteResultsMetadata(const TResultsMetadata& metadata, std::ostream& out,
                          bool fixedKnown = true);

// The title of a results column, in English: what it holds ("" for none known).
std::string ResultColumnTitle(const std::string& name);

}  // namespace necksim
