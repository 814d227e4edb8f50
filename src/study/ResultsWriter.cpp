// SPDX-License-Identifier: GPL-3.0-or-later
#include "study/ResultsWriter.h"

namespace necksim {

namespace {
// A table on a stream, with its columns.
class TStreamResultsWriter : public TResultsWriter {
 public:
  TStreamResultsWriter(std::vector<TResultColumn> columns, std::ostream& out)
      : Columns(std::move(columns)), Out(out) {}
  void Finish() override { Out.flush(); }

 protected:
  std::vector<TResultColumn> Columns;
  std::ostream& Out;
};

// RFC 4180: a header line, then one line per row.
class TCsvResultsWriter final : public TStreamResultsWriter {
 public:
  using TStreamResultsWriter::TStreamResultsWriter;
  void Header() override { WriteResultsCsvHeader(Columns, Out); }
  void Row(const TResultRow& row) override { WriteResultsCsvRow(row, Out); }
  void Incomplete(std::int64_t done, std::int64_t total) override {
    WriteResultsCsvIncomplete(done, total, Out);
  }
};

// JSON Lines: no header; each row an object keyed by the column names.
class TJsonLinesResultsWriter final : public TStreamResultsWriter {
 public:
  using TStreamResultsWriter::TStreamResultsWriter;
  void Header() override {}
  void Row(const TResultRow& row) override { WriteResultsJsonRow(Columns, row, Out); }
  void Incomplete(std::int64_t done, std::int64_t total) override {
    WriteResultsJsonIncomplete(done, total, Out);
  }
};
}  // namespace

std::unique_ptr<TResultsWriter> MakeResultsWriter(TResultsFormat format,
                                                  std::vector<TResultColumn> columns,
                                                  std::ostream& out) {
  if (format == TResultsFormat::Csv)
    return std::make_unique<TCsvResultsWriter>(std::move(columns), out);
  return std::make_unique<TJsonLinesResultsWriter>(std::move(columns), out);
}

}  // namespace necksim
