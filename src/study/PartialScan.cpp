// SPDX-License-Identifier: GPL-3.0-or-later
#include "study/PartialScan.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/WholeNumber.h"
#include "study/PartialResults.h"

namespace necksim {

namespace {
// A row longer than this is no row of a results table: the reading stops there.
constexpr std::size_t MaxLineBytes = 1 << 24;

// One line with its line end ("\r\n" outside quotes for CSV, "\n" for JSON Lines) into `raw`,
// and for CSV its fields; false when the stream ends before the line end (a torn line) or the
// line is too long.
bool ReadCsvLine(std::istream& in, std::string& raw, std::vector<std::string>& fields) {
  raw.clear();
  fields.assign(1, {});
  bool quoted = false;
  for (int c = in.get(); c != EOF && raw.size() < MaxLineBytes; c = in.get()) {
    raw.push_back(static_cast<char>(c));
    std::string& field = fields.back();
    if (quoted) {
      if (c != '"')
        field.push_back(static_cast<char>(c));
      else if (in.peek() == '"')
        field.push_back(raw.append(1, static_cast<char>(in.get())).back());
      else
        quoted = false;
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      fields.emplace_back();
    } else if (c == '\r' && in.peek() == '\n') {
      raw.push_back(static_cast<char>(in.get()));
      return true;
    } else {
      field.push_back(static_cast<char>(c));
    }
  }
  return false;
}

bool ReadJsonLine(std::istream& in, std::string& raw) {
  raw.clear();
  for (int c = in.get(); c != EOF && raw.size() < MaxLineBytes; c = in.get()) {
    raw.push_back(static_cast<char>(c));
    if (c == '\n') return true;
  }
  return false;
}

std::optional<TResultValue> FromText(const std::string& text, const TResultColumn& column) {
  if (text.empty()) return TResultValue{};
  switch (column.Type) {
    case TResultType::Integer:
      if (const auto value = WholeNumber<std::int64_t>(text)) return TResultValue{*value};
      return std::nullopt;
    case TResultType::Real:
      if (const auto value = WholeNumber<double>(text)) return TResultValue{*value};
      return std::nullopt;
    case TResultType::Text:
      return TResultValue{text};
  }
  return std::nullopt;
}

std::optional<TResultValue> FromJson(const nlohmann::ordered_json& value,
                                     const TResultColumn& column) {
  if (value.is_null()) return TResultValue{};
  if (column.Type == TResultType::Integer && value.is_number_integer())
    return TResultValue{value.get<std::int64_t>()};
  if (column.Type == TResultType::Real && value.is_number())
    return TResultValue{value.get<double>()};
  if (column.Type == TResultType::Text && value.is_string())
    return TResultValue{value.get<std::string>()};
  return std::nullopt;
}

// The row a line holds when the writer writes exactly that line for it.
std::optional<TResultRow> CsvRow(const std::string& raw, const std::vector<std::string>& fields,
                                 const std::vector<TResultColumn>& columns) {
  if (fields.size() != columns.size()) return std::nullopt;
  TResultRow row;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    std::optional<TResultValue> value = FromText(fields[i], columns[i]);
    if (!value) return std::nullopt;
    row.push_back(std::move(*value));
  }
  std::ostringstream written;
  WriteResultsCsvRow(row, written);
  if (written.str() != raw) return std::nullopt;
  return row;
}

std::optional<TResultRow> JsonRow(const std::string& raw,
                                  const std::vector<TResultColumn>& columns) {
  const auto json = nlohmann::ordered_json::parse(raw, nullptr, /*allow_exceptions=*/false);
  if (!json.is_object() || json.size() != columns.size()) return std::nullopt;
  TResultRow row;
  auto item = json.begin();
  for (const TResultColumn& column : columns) {
    if (item.key() != column.Name) return std::nullopt;
    std::optional<TResultValue> value = FromJson(item.value(), column);
    if (!value) return std::nullopt;
    row.push_back(std::move(*value));
    ++item;
  }
  std::ostringstream written;
  WriteResultsJsonRow(columns, row, written);
  if (written.str() != raw) return std::nullopt;
  return row;
}

// Which run of the study a row belongs to, by its point and specimen: `next` (a new run), the
// run before it, or none (the row does not belong here).
class TRunOrder {
 public:
  explicit TRunOrder(const TStudyIdentity& identity)
      : Identity(identity),
        PointAt(ColumnIndex(identity.Columns, "point")),
        SpecimenAt(ColumnIndex(identity.Columns, "specimen")),
        IdAt(ColumnIndex(identity.Columns, "SweepId")),
        ErrorAt(ColumnIndex(identity.Columns, "Error")) {}

  bool IsRow(const TResultRow& row, std::int64_t run) const {
    if (run < 0 || run >= Identity.Runs() || !PointAt) return false;
    if (Integer(row, PointAt) != Identity.PointOfRun(run)) return false;
    if (SpecimenAt && Integer(row, SpecimenAt) != Identity.SpecimenOfRun(run)) return false;
    if (Identity.Replicates > 0 && !SpecimenAt) return false;
    if (IdAt) {
      const auto* id = std::get_if<std::string>(&row[*IdAt]);
      if (!id || *id != Identity.SweepId) return false;
    }
    return true;
  }
  bool Failed(const TResultRow& row) const {
    return ErrorAt && std::holds_alternative<std::string>(row[*ErrorAt]) &&
           !std::get<std::string>(row[*ErrorAt]).empty();
  }

 private:
  static std::int64_t Integer(const TResultRow& row, const std::optional<std::size_t>& at) {
    const auto* value = std::get_if<std::int64_t>(&row[*at]);
    return value ? *value : -1;
  }
  const TStudyIdentity& Identity;
  std::optional<std::size_t> PointAt, SpecimenAt, IdAt, ErrorAt;
};
}  // namespace

TPartialScan ScanPartialTable(std::istream& in, const TStudyIdentity& identity) {
  TPartialScan scan;
  const bool csv = identity.Format == TResultsFormat::Csv;
  std::string raw;
  std::vector<std::string> fields;
  if (csv) {
    std::ostringstream header;
    WriteResultsCsvHeader(identity.Columns, header);
    const bool whole = ReadCsvLine(in, raw, fields);
    if (!whole && header.str().starts_with(raw)) {
      scan.HeaderKept = false;  // torn as it was written: nothing after it
      return scan;
    }
    if (raw != header.str())
      throw TPartialMismatch("its header is not the columns of this study's table");
    scan.Bytes = raw.size();
  }

  const TRunOrder order(identity);
  std::int64_t seen = 0;  // runs with a row read
  bool lastFailed = false;
  std::uint64_t offset = scan.Bytes, lastStart = scan.Bytes;
  while (csv ? ReadCsvLine(in, raw, fields) : ReadJsonLine(in, raw)) {
    const std::optional<TResultRow> row =
        csv ? CsvRow(raw, fields, identity.Columns) : JsonRow(raw, identity.Columns);
    if (!row) break;
    if (seen > 0 && order.IsRow(*row, seen - 1)) {
      lastFailed = lastFailed || order.Failed(*row);
    } else if (order.IsRow(*row, seen)) {
      if (seen > 0 && lastFailed) ++scan.FailedRuns;
      lastFailed = order.Failed(*row);
      lastStart = offset;
      ++seen;
    } else {
      break;
    }
    offset += raw.size();
  }
  // The last run read may lack its last rows: it runs again.
  scan.Runs = seen > 0 ? seen - 1 : 0;
  scan.Bytes = lastStart;
  return scan;
}

}  // namespace necksim
