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
#include <istream>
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

// How a statistics table (necksim --statistics) summarises its results tables.
struct TStatisticsSettings {
  std::vector<std::string> Inputs;  // the results tables, in the order given
  std::int64_t Points = 0;          // the points their rows hold
  double Level = 0.95;              // of the intervals of the mean, 0 .. 1
  std::int64_t BootstrapFrom = 20;  // values from which the interval is a bootstrap, not t
  std::int64_t Resamples = 2000;
  std::uint64_t Seed = 0;
};

struct TResultsMetadata {
  std::string Title = "necksim results table";
  std::string Table;  // the table's file name, as the url relative to the metadata file
  TResultsFormat Format = TResultsFormat::Csv;
  std::string Created;  // UTC, YYYY-MM-DDTHH:MM:SSZ
  std::optional<std::vector<std::string>> CommandLine;
  // The fixed settings: the board's separator, every value cell's text and the mode after the
  // options before a point's values, and the options after them (what every point presses);
  // unknown for a table whose inputs had no sidecar ("necksim:fixed" null).
  bool FixedKnown = true;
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
  std::optional<std::int64_t> Replicates;  // --replicates K: the specimens of every point
  std::string SweepId;
  std::vector<std::string> MergedFrom;  // --merge-results: the tables joined
  std::optional<TStatisticsSettings> Statistics;
  std::vector<TResultColumn> Columns;
};

// FILE-metadata.json for the table FILE.
std::string ResultsMetadataPath(const std::string& table);

// Fills the fixed board settings (separator, every value cell, mode) from `program`.
void TakeFixedSettings(TResultsMetadata& metadata, const TProgram& program);

// The metadata as pretty-printed JSON (UTF-8).
void WriteResultsMetadata(const TResultsMetadata& metadata, std::ostream& out);

// The fixed settings and the design of a sidecar as WriteResultsMetadata wrote them, the fields
// a table made from that table takes over (the rest left as a new TResultsMetadata has them);
// none for a file that is not such a sidecar.
std::optional<TResultsMetadata> ReadStudyDescription(std::istream& in);

// The title of a results column, in English: what it holds ("" for none known).
std::string ResultColumnTitle(const std::string& name);

}  // namespace necksim
