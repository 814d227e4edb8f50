// SPDX-License-Identifier: GPL-3.0-or-later
#include "study/ResultsReader.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/WholeNumber.h"

namespace necksim {

namespace {
// Reads results tables into one typed TResultsTable. ReadResultsTables chooses ReadCsv or
// ReadJsonLines by each file's name, and both append to the same table. The first table with
// columns fixes them, and later ones are checked against it. ColumnNamed gives each column its
// type, by which FromText or FromJson converts the values. Any rejection throws through Fail, so
// the caller gets the whole table or none of it.
[[noreturn]] void Fail(const std::string& path, const std::string& why) {
  throw std::invalid_argument("'" + path + "' " + why);
}

// The known columns are built once, on the first call. A name not among them is no error here: it
// becomes a text column without a unit.
TResultColumn ColumnNamed(const std::string& name) {
  static const std::vector<TResultColumn> known = [] {
    std::vector<TResultColumn> columns = ResultColumns({}, TMode::Measure);
    columns.push_back({"specimen", TResultType::Integer, ""});
    return columns;
  }();
  for (const TResultColumn& column : known)
    if (column.Name == name) return column;
  return {name, TResultType::Text, ""};
}

TResultValue FromText(const std::string& text, const TResultColumn& column,
                      const std::string& path) {
  // This comes before the type is looked at, so an empty field has no value in a text column too,
  // rather than being an empty string.
  if (text.empty()) return std::monostate{};
  switch (column.Type) {
    case TResultType::Integer:
      if (const auto value = WholeNumber<std::int64_t>(text)) return *value;
      break;
    case TResultType::Real:
      if (const auto value = WholeNumber<double>(text)) return *value;
      break;
    case TResultType::Text:
      return text;
  }
  // Reached only when a number column's text did not convert; the text case has already returned.
  Fail(path, "holds '" + text + "' in its number column " + column.Name);
}

// One RFC 4180 record (a quoted field may hold line breaks); false at the end of the file.
bool ReadRecord(std::istream& in, std::vector<std::string>& fields, const std::string& path) {
  fields.clear();
  int c = in.get();
  if (c == EOF) return false;
  // Only a record's first character is tested. A quoted first field that begins with '#' starts
  // with the quote, so it passes as data.
  if (c == '#') Fail(path, "is the table of a study that stopped early");
  std::string field;
  bool quoted = false;
  for (;; c = in.get()) {
    // A last line without a line break still counts as a record: "a,b" at the end of the file
    // gives two fields.
    if (c == EOF) {
      if (quoted) Fail(path, "ends inside a quoted field");
      fields.push_back(field);
      return true;
    }
    if (quoted) {
      // Inside quotes, commas and line breaks are data. A doubled quote stands for one, so "a""b"
      // gives a"b, while a single quote ends the quoted part.
      if (c != '"')
        field.push_back(static_cast<char>(c));
      else if (in.peek() == '"')
        field.push_back(static_cast<char>(in.get()));
      else
        quoted = false;
    } else if (c == '"' && field.empty()) {
      // Quoting opens only while the field is empty; in a"b the quote is kept as an ordinary
      // character.
      quoted = true;
    } else if (c == ',') {
      fields.push_back(std::move(field));
      // A moved-from string has an unspecified value, so it is cleared before the next field is
      // collected.
      field.clear();
    } else if (c == '\n' || (c == '\r' && in.peek() == '\n')) {
      // Takes the line feed of a CR LF pair too, or the next call would read it as a blank record.
      // A CR on its own stays in the field.
      if (c == '\r') in.get();
      fields.push_back(std::move(field));
      return true;
    } else {
      field.push_back(static_cast<char>(c));
    }
  }
}

void ReadCsv(std::istream& in, const std::string& path, TResultsTable& table) {
  std::vector<std::string> fields;
  if (!ReadRecord(in, fields, path)) Fail(path, "has no header line");
  std::vector<TResultColumn> columns;
  for (const std::string& name : fields) columns.push_back(ColumnNamed(name));
  if (table.Columns.empty()) table.Columns = columns;
  std::vector<std::string> names, expected;
  for (const auto& column : columns) names.push_back(column.Name);
  for (const auto& column : table.Columns) expected.push_back(column.Name);
  // The order counts as well as the names, since CSV values are stored by position.
  if (names != expected) Fail(path, "has other columns than the first table");
  while (ReadRecord(in, fields, path)) {
    // A blank line reads as one empty field, so it fails here in a table of two or more columns.
    if (fields.size() != columns.size())
      Fail(path, "has a row of " + std::to_string(fields.size()) + " fields under a header of " +
                     std::to_string(columns.size()));
    TResultRow row;
    for (std::size_t i = 0; i < fields.size(); ++i)
      row.push_back(FromText(fields[i], columns[i], path));
    table.Rows.push_back(std::move(row));
  }
}

TResultValue FromJson(const nlohmann::json& value, const TResultColumn& column,
                      const std::string& path) {
  if (value.is_null()) return std::monostate{};
  if (column.Type == TResultType::Integer && value.is_number_integer())
    return value.get<std::int64_t>();
  // A real column also takes a JSON integer, so 3 becomes 3.0; an integer column does not take
  // 3.0.
  if (column.Type == TResultType::Real && value.is_number()) return value.get<double>();
  if (column.Type == TResultType::Text && value.is_string()) return value.get<std::string>();
  Fail(path, "holds a value of another type in its column " + column.Name);
}

void ReadJsonLines(std::istream& in, const std::string& path, TResultsTable& table) {
  std::string line;
  bool first = true;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    // The ordered type keeps the keys as they stand in the line, because the first row's key order
    // becomes the table's column order.
    nlohmann::ordered_json row;
    try {
      row = nlohmann::ordered_json::parse(line);
    } catch (const nlohmann::json::exception&) {
      Fail(path, "has a line that is not JSON");
    }
    if (!row.is_object()) Fail(path, "has a line that is not a JSON object");
    if (row.contains("incomplete")) Fail(path, "is the table of a study that stopped early");
    if (first && table.Columns.empty())
      for (const auto& item : row.items()) table.Columns.push_back(ColumnNamed(item.key()));
    first = false;
    // Equal counts here and every column found below mean the same set of names. The keys may come
    // in another order, as the values are stored in the table's order.
    if (row.size() != table.Columns.size()) Fail(path, "has other columns than the first table");
    TResultRow values;
    for (const TResultColumn& column : table.Columns) {
      const auto at = row.find(column.Name);
      if (at == row.end()) Fail(path, "has a row without the column " + column.Name);
      values.push_back(FromJson(*at, column, path));
    }
    table.Rows.push_back(std::move(values));
  }
}
}  // namespace

TResultsTable ReadResultsTables(const std::vector<std::string>& paths) {
  TResultsTable table;
  for (const std::string& path : paths) {
    const std::optional<TResultsFormat> format = ResultsFormatOf(path);
    if (!format) Fail(path, "is no results table (its name must end in .csv or .jsonl)");
    // Binary mode hands line ends over unchanged, so ReadRecord handles CR LF itself on every
    // platform.
    std::ifstream in(path, std::ios::binary);
    if (!in) Fail(path, "cannot be read");
    if (*format == TResultsFormat::Csv)
      ReadCsv(in, path, table);
    else
      ReadJsonLines(in, path, table);
    // Both readers stop at a read error as they do at the end of the file; bad() tells the two
    // apart.
    if (in.bad()) Fail(path, "could not be read to its end");
  }
  return table;
}

}  // namespace necksim
