// SPDX-License-Identifier: GPL-3.0-or-later
// Results tables read back for the statistics: what the writers write comes back typed, and a
// table that cannot be summarised is refused with one line.
#include "study/ResultsReader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>

#include "io/IoTestDir.h"

namespace necksim {
namespace {

// Writes a small table with the project's own CSV and JSON Lines writers, reads it back with
// ReadResultsTables and compares columns, types and values. Columns and Rows are the shared
// fixture: Write puts them on disk, and the round-trip test uses them again as the expectation.
// The refusal test instead writes malformed texts by hand, and reuses the fixture only as the good
// table next to one with other columns.
const std::vector<TResultColumn> Columns = {
    {"point", TResultType::Integer, ""},      {"specimen", TResultType::Integer, ""},
    {"Heterogeneity", TResultType::Text, ""}, {"repeat", TResultType::Integer, ""},
    {"Elongation", TResultType::Real, ""},    {"StopMessage", TResultType::Text, ""}};

// The values are picked to be easy to lose: a text made of digits that must not come back as a
// number, a real that must survive exactly, quotes and a line break inside one field, and empty
// values in both a real and a text column.
std::vector<TResultRow> Rows() {
  return {{std::int64_t{0}, std::int64_t{1}, std::string("46"), std::int64_t{1}, 0.49123456789,
           std::string("a \"quoted\", two-line\nmessage")},
          {std::int64_t{0}, std::int64_t{2}, std::string("46"), std::int64_t{1}, std::monostate{},
           std::monostate{}}};
}

void Write(const std::string& path, bool csv) {
  std::ofstream out(path, std::ios::binary);
  // Only CSV needs a header; a JSON row is written together with its column names.
  if (csv) WriteResultsCsvHeader(Columns, out);
  for (const TResultRow& row : Rows()) {
    if (csv)
      WriteResultsCsvRow(row, out);
    else
      WriteResultsJsonRow(Columns, row, out);
  }
}

TEST(ResultsReader, ReadsWhatTheWritersWrite) {
  testing::TIoTestDir dir;
  for (const char* name : {"t.csv", "t.jsonl"}) {
    Write(dir / name, std::string(name).ends_with(".csv"));
    // The same file is passed twice to show that tables are joined in order: 2 + 2 rows, so row r
    // must equal fixture row r % 2.
    const TResultsTable table = ReadResultsTables({dir / name, dir / name});
    ASSERT_EQ(table.Columns.size(), Columns.size()) << name;
    for (std::size_t i = 0; i < Columns.size(); ++i) {
      EXPECT_EQ(table.Columns[i].Name, Columns[i].Name);
      EXPECT_EQ(table.Columns[i].Type, Columns[i].Type) << Columns[i].Name;
    }
    const std::vector<TResultRow> rows = Rows();
    ASSERT_EQ(table.Rows.size(), 4U) << name;
    // Rows hold variants, so equality also demands the same alternative: an integer 1 read back as
    // the real 1.0 would fail.
    for (std::size_t r = 0; r < 4; ++r)
      EXPECT_EQ(table.Rows[r], rows[r % 2]) << name << " row " << r;
  }
}

TEST(ResultsReader, RefusesTablesItCannotSummarise) {
  testing::TIoTestDir dir;
  Write(dir / "good.csv", true);
  const struct {
    const char* Name;
    const char* Text;
    const char* Says;
  } cases[] = {
      {"bad.csv", "point,Elongation\r\n0,abc\r\n", "holds 'abc' in its number column Elongation"},
      {"short.csv", "point,Elongation\r\n0\r\n", "a row of 1 fields under a header of 2"},
      {"stopped.csv", "point,Elongation\r\n0,1\r\n# incomplete: 1 of 2 points\r\n",
       "stopped early"},
      {"stopped.jsonl", "{\"point\":0}\n{\"incomplete\":true}\n", "stopped early"},
      {"text.jsonl", "{\"point\":\"0\"}\n", "another type in its column point"},
      {"table.txt", "point\n0\n", "must end in .csv or .jsonl"},
  };
  for (const auto& c : cases) {
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the reader opens the file.
    std::ofstream(dir / c.Name, std::ios::binary) << c.Text;
    try {
      ReadResultsTables({dir / c.Name});
      ADD_FAILURE() << c.Name << " was read";
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(c.Says), std::string::npos) << e.what();
    }
  }
  // Readable by itself, but its columns differ from those of good.csv, so the two cannot be
  // joined.
  std::ofstream(dir / "other.csv", std::ios::binary) << "point,repeat\r\n0,1\r\n";
  EXPECT_THROW(ReadResultsTables({dir / "good.csv", dir / "other.csv"}), std::invalid_argument);
  EXPECT_THROW(ReadResultsTables({dir / "missing.csv"}), std::invalid_argument);
}

}  // namespace
}  // namespace necksim
