// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/MergeResults.h"

#include <fstream>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <stdexcept>

#include "cli/ExitStatus.h"
#include "cli/ResultsFile.h"
#include "cli/SweepMetadata.h"
#include "cli/WholeNumber.h"
#include "io/JsonCapture.h"
#include "io/OutputPath.h"
#include "io/OutputSignals.h"
#include "io/ResultsTable.h"
#include "io/TerminalText.h"
#include "io/Utf8.h"

namespace necksim {

namespace {
// A refusal: the tables cannot be merged.
struct TRefusal : std::runtime_error {
  using std::runtime_error::runtime_error;
};
// SIGINT: the merge is abandoned.
struct TInterrupted {};

// One row of an input table: the few fields that the merge compares, and beside them the whole row
// as text for the output.
struct TRecord {
  std::int64_t Point = 0;
  std::optional<std::int64_t> Repeat;  // none for a point that has no repeat record
  // These two identify the sweep and have to be the same in every row of every table.
  std::string SweepId;
  std::int64_t SweepPoints = 0;
  std::string Text;  // as written to the merged table, line end included
};

// Reads a field that must be a whole number of zero or more; a negative number is refused as
// malformed, just like a text that is no number.
std::int64_t ToInteger(const std::string& text, const std::string& file, std::string_view what) {
  const std::optional<std::int64_t> value = WholeNumber<std::int64_t>(text);
  if (!value || *value < 0)
    throw TRefusal("'" + file + "': malformed " + std::string(what) + " " + QuoteText(text));
  return *value;
}

// Reads one table forwards, row by row, so that the merge holds only one row of each table at a
// time. The derived readers know the format; a problem in any of them is thrown as a TRefusal that
// names the file.
class TTableReader {
 public:
  explicit TTableReader(std::string path) : Path(std::move(path)), In(Path, std::ios::binary) {
    if (!In) throw TRefusal("cannot read '" + Path + "'");
  }
  // The merge owns its readers through pointers to this base, so the destructor has to be virtual.
  virtual ~TTableReader() = default;
  // The next row, or none at the end.
  virtual std::optional<TRecord> Next() = 0;
  const std::string& Name() const { return Path; }

 protected:
  // Both formats mark a table that ended early, CSV by a line starting with # and JSON Lines by an
  // "incomplete" key; either mark refuses the table, since its rows cannot be complete.
  [[noreturn]] void Incomplete(const std::string& line) {
    throw TRefusal("'" + Path + "' is the table of a sweep that stopped early (" +
                   BoundedText(line) + ")");
  }
  // A table's texts go into the merged one as they are, which must stay valid UTF-8.
  void CheckText(std::string_view text) const {
    if (!IsValidUtf8(text)) throw TRefusal("'" + Path + "': a row that is not valid UTF-8");
  }
  // Must stay declared before the stream: members are initialised in this order, and the stream is
  // opened by this member after the constructor's argument has been moved into it.
  std::string Path;
  std::ifstream In;
};

// The constructor takes the header row and notes where the needed columns are, so Next starts at
// the first data row.
class TCsvReader final : public TTableReader {
 public:
  explicit TCsvReader(std::string path) : TTableReader(std::move(path)) {
    if (!Read(Header)) throw TRefusal("'" + Path + "' has no header line");
    CheckText(Line(Header));
    // Columns are found by name, so their order does not matter here. The repeat column is
    // optional and is therefore left out of the test that follows.
    for (std::size_t i = 0; i < Header.size(); ++i) {
      if (Header[i] == "point") PointAt = i;
      if (Header[i] == "SweepId") IdAt = i;
      if (Header[i] == "SweepPoints") PointsAt = i;
      if (Header[i] == "repeat") RepeatAt = i;
    }
    if (PointAt == npos || IdAt == npos || PointsAt == npos)
      throw TRefusal("'" + Path +
                     "' is not a sweep's results table (no point, SweepId, SweepPoints)");
  }

  std::optional<TRecord> Next() override {
    std::vector<std::string> fields;
    if (!Read(fields)) return std::nullopt;
    // Besides catching damaged rows, this guarantees that the column positions taken from the
    // header are valid for the fields below.
    if (fields.size() != Header.size())
      throw TRefusal("'" + Path + "': a row with " + std::to_string(fields.size()) +
                     " fields under a header of " + std::to_string(Header.size()));
    TRecord record;
    record.Point = ToInteger(fields[PointAt], Path, "point");
    record.SweepId = fields[IdAt];
    record.SweepPoints = ToInteger(fields[PointsAt], Path, "SweepPoints");
    // A missing column and an empty field mean the same: the point has no repeat record.
    if (RepeatAt != npos && !fields[RepeatAt].empty())
      record.Repeat = ToInteger(fields[RepeatAt], Path, "repeat");
    // The row is put together again from its parsed fields, so the merged table has uniform
    // quoting and CRLF line ends whatever the input used.
    record.Text = Line(fields);
    CheckText(record.Text);
    return record;
  }

  static std::string Line(const std::vector<std::string>& fields) {
    std::string line;
    // The comma goes before every field but the first, so no trailing comma has to be removed.
    for (std::size_t i = 0; i < fields.size(); ++i) line += (i ? "," : "") + CsvField(fields[i]);
    return line + "\r\n";
  }

  std::vector<std::string> Header;

 private:
  // The largest std::size_t stands for a column that was not found.
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  // One RFC 4180 record (a quoted field may hold line breaks); false at the end of the file.
  bool Read(std::vector<std::string>& fields) {
    fields.clear();
    int c = In.get();
    if (c == EOF) return false;
    // Only a # as the very first character of a record counts as the mark; in a later field, or
    // inside quotes, it is ordinary text.
    if (c == '#') {
      std::string rest;
      std::getline(In, rest);
      if (!rest.empty() && rest.back() == '\r') rest.pop_back();
      Incomplete("#" + rest);
    }
    std::string field;
    bool quoted = false, wasQuoted = false;
    for (;; c = In.get()) {
      // A last record without a line end is still accepted, and the next call then returns false.
      // An end inside quotes means that the file was cut off, so it is refused.
      if (c == EOF) {
        if (quoted) throw TRefusal("'" + Path + "' ends inside a quoted field");
        fields.push_back(field);
        return true;
      }
      if (quoted) {
        if (c == '"') {
          // Two quotes in a row within a quoted field stand for one, and a single quote closes the
          // field: "a""b" is read as a"b.
          if (In.peek() == '"') {
            field.push_back('"');
            In.get();
          } else {
            quoted = false;
          }
        } else {
          field.push_back(static_cast<char>(c));
        }
      } else if (c == '"' && field.empty() && !wasQuoted) {
        quoted = wasQuoted = true;
      } else if (c == ',') {
        fields.push_back(field);
        field.clear();
        wasQuoted = false;
      } else if (c == '\r' && In.peek() == '\n') {
        // Takes the line feed of the pair as well. A carriage return with no line feed after it is
        // kept as part of the field by the last branch.
        In.get();
        fields.push_back(field);
        return true;
      } else if (c == '\n') {
        // A bare line feed ends a record too. A blank line thus becomes a record with one empty
        // field, which Next refuses because its field count differs from the header's.
        fields.push_back(field);
        return true;
      } else {
        field.push_back(static_cast<char>(c));
      }
    }
  }

  std::size_t PointAt = npos, IdAt = npos, PointsAt = npos, RepeatAt = npos;
};

// Each line is parsed only to check it and to read the fields the merge needs; what goes to the
// output is the line itself, so the order of keys and the form of numbers are kept.
class TJsonLinesReader final : public TTableReader {
 public:
  using TTableReader::TTableReader;

  std::optional<TRecord> Next() override {
    std::string line;
    while (std::getline(In, line)) {
      // Blank lines are passed over and do not reach the merged table.
      if (line.empty()) continue;
      CheckText(line);
      nlohmann::json row;
      try {
        // A row is flat; the depth is bounded as for every file read.
        row = nlohmann::json::parse(line,
                                    [](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
                                      // Stops the parser as soon as the nesting goes too deep. The
                                      // text is empty because the handler below catches this
                                      // refusal and throws one that names the file and the limit.
                                      if (depth > MaxJsonDepth) throw TRefusal("");
                                      return true;
                                    });
      } catch (const nlohmann::json::exception&) {
        throw TRefusal("'" + Path + "': a line that is not JSON");
      } catch (const TRefusal&) {
        throw TRefusal("'" + Path + "': a line nested deeper than " + std::to_string(MaxJsonDepth) +
                       " levels");
      }
      if (!row.is_object()) throw TRefusal("'" + Path + "': a line that is not a JSON object");
      // The key alone marks the table as stopped early, whatever its value; this comes before the
      // other checks, so such a line is not reported as lacking a point.
      if (row.contains("incomplete")) Incomplete(line);
      const auto point = row.find("point");
      const auto id = row.find("SweepId");
      const auto points = row.find("SweepPoints");
      // Counts within std::int64_t, checked before narrowing.
      const auto count = [](const nlohmann::json& value) {
        // The parser stores only whole numbers without a minus sign as unsigned, so -1, 1.0 and
        // "1" are all refused. The upper limit keeps the later conversion to std::int64_t from
        // overflowing.
        return value.is_number_unsigned() &&
               value.get<std::uint64_t>() <=
                   static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
      };
      if (point == row.end() || !count(*point) || id == row.end() || !id->is_string() ||
          points == row.end() || !count(*points))
        throw TRefusal("'" + Path +
                       "' is not a sweep's results table (no point, SweepId, SweepPoints)");
      TRecord record;
      record.Point = point->get<std::int64_t>();
      record.SweepId = id->get<std::string>();
      record.SweepPoints = points->get<std::int64_t>();
      // A missing key and a null both mean that the point has no repeat record.
      if (const auto repeat = row.find("repeat"); repeat != row.end() && !repeat->is_null()) {
        if (!count(*repeat)) throw TRefusal("'" + Path + "': a \"repeat\" that is not a count");
        record.Repeat = repeat->get<std::int64_t>();
      }
      // std::getline removed the line feed, so it is put back; a last line that had none gets one,
      // and the next table's row cannot run into it.
      record.Text = line + "\n";
      return record;
    }
    return std::nullopt;
  }
};

// A table together with its first row not yet written; the row is none once the table is used up.
struct TSource {
  std::unique_ptr<TTableReader> Reader;
  std::optional<TRecord> Head;
};
}  // namespace

// Merges tables that are each sorted by point: it opens every input, then repeatedly writes all
// rows of the lowest point at hand, and puts the result in place only when the points run from 0
// to SweepPoints - 1 without a gap or a duplicate. Refusals and interrupts travel as exceptions to
// the handlers at the end, which turn them into an exit status; a failed write returns its status
// directly.
int MergeResultsFiles(const std::string& output, const std::vector<std::string>& inputs,
                      std::ostream& err) {
  const std::optional<TResultsFormat> format = ResultsFormatOf(output);
  try {
    if (!format)
      throw TRefusal("'" + output + "': the merged table's name must end in .csv or .jsonl");
    std::vector<TSource> sources;
    for (const std::string& input : inputs) {
      // An input whose name ends in neither known suffix has no format and fails this comparison
      // too.
      if (ResultsFormatOf(input) != format)
        throw TRefusal("'" + input + "' is not in the format of '" + output + "'");
      TSource source;
      if (*format == TResultsFormat::Csv) {
        auto reader = std::make_unique<TCsvReader>(input);
        if (!sources.empty()) {
          // The cast is valid because every input has passed the format test above, so in this
          // branch all readers are CSV readers.
          const auto& first = static_cast<const TCsvReader&>(*sources.front().Reader);
          // Names and order must both agree, since the rows of every table are written under the
          // first one's header.
          if (reader->Header != first.Header)
            throw TRefusal("'" + input + "' has other columns than '" + first.Name() + "'");
        }
        source.Reader = std::move(reader);
      } else {
        source.Reader = std::make_unique<TJsonLinesReader>(input);
      }
      // Reads one row ahead, because the merge chooses among the tables by their next rows.
      source.Head = source.Reader->Next();
      sources.push_back(std::move(source));
    }

    // Each table is in grid order: a merge of sorted lists, checked as it goes.
    std::optional<TRecord> identity;  // the first row's sweep
    std::string identityFile;
    // The point due next; all points below it have been written.
    std::int64_t expected = 0;
    // Written to a temporary that only a complete merge puts in place.
    TResultsFile file(output);
    // The header is written once, from the first table, so a CSV merge needs at least one input.
    if (*format == TResultsFormat::Csv)
      file.Stream() << TCsvReader::Line(
          static_cast<const TCsvReader&>(*sources.front().Reader).Header);
    // The first row written sets the sweep, and each later row must have the same SweepId and
    // SweepPoints. The file of the first row is remembered for the message.
    auto check = [&](const TRecord& record, const TTableReader& reader) {
      if (!identity) {
        identity = record;
        identityFile = reader.Name();
      } else if (record.SweepId != identity->SweepId ||
                 record.SweepPoints != identity->SweepPoints) {
        throw TRefusal("'" + reader.Name() + "' is from another sweep than '" + identityFile +
                       "' (SweepId " + BoundedText(record.SweepId) + ", not " +
                       BoundedText(identity->SweepId) + ")");
      }
    };
    for (;;) {
      // Picks the table with the lowest next point; in a tie the earlier input wins. With points 0
      // and 2 in one table and 1 and 3 in another, the turns go back and forth and give 0, 1, 2,
      // 3.
      TSource* lowest = nullptr;
      for (TSource& source : sources)
        if (source.Head && (!lowest || source.Head->Point < lowest->Head->Point)) lowest = &source;
      if (!lowest) break;
      const std::int64_t point = lowest->Head->Point;
      // A point below the expected one has been passed already, either in another table or earlier
      // in this one.
      if (point < expected)
        throw TRefusal("point " + std::to_string(point) + " is found twice (in '" +
                       lowest->Reader->Name() + "')");
      // The lowest next point is already past the expected one, so no sorted table can still
      // supply it: with next points 3 and 5 while 2 is expected, point 2 is missing.
      if (point > expected) throw TRefusal("point " + std::to_string(expected) + " is missing");
      // A point's rows come one per repeat, in the order of the repeats: a row found again is
      // refused as a point found twice in two tables is.
      std::optional<std::optional<std::int64_t>> previous;
      // All rows of a point are taken from one table in one go. If another table holds the same
      // point, its next row is then below the expected point and is refused on the following turn.
      while (lowest->Head && lowest->Head->Point == point) {
        // Asked before every row, so that even a long merge reacts soon.
        if (InterruptRequested()) throw TInterrupted();
        // Refers into the current row and is valid only until the next row replaces it; the copy
        // in previous is what outlasts the turn.
        const std::optional<std::int64_t>& repeat = lowest->Head->Repeat;
        // The outer optional is empty before the point's first row, the inner one when that row
        // had no repeat. A further row passes only if both rows have a repeat and the new one is
        // higher: 1 then 2 passes, 2 then 2 is refused, and so is anything after a row without a
        // repeat.
        if (previous && !(*previous && repeat && *repeat > **previous))
          throw TRefusal("point " + std::to_string(point) +
                         (repeat ? ", repeat " + std::to_string(*repeat) : std::string()) +
                         " is found twice (in '" + lowest->Reader->Name() + "')");
        previous = repeat;
        check(*lowest->Head, *lowest->Reader);
        file.Stream() << lowest->Head->Text;
        lowest->Head = lowest->Reader->Next();
      }
      expected = point + 1;
    }
    // Reached with no identity when every table was empty or had only its header.
    if (!identity) throw TRefusal("the tables hold no rows");
    // The loop notices a gap only when a later point follows, so points missing at the end are
    // found here. With 8 points in the sweep and the last one written being 5, points 6 to 7 are
    // reported.
    if (expected < identity->SweepPoints)
      throw TRefusal("points " + std::to_string(expected) + " to " +
                     std::to_string(identity->SweepPoints - 1) + " are missing");
    if (expected > identity->SweepPoints)
      throw TRefusal("point " + std::to_string(expected - 1) + " is beyond the sweep's " +
                     std::to_string(identity->SweepPoints) + " points");
    // From here a SIGINT cancels the rename itself (see io/OutputSignals.h).
    BeginOutputPhase();
    // Catches an interrupt that came after the last row was checked and before the output phase
    // began.
    if (InterruptRequested()) throw TInterrupted();
    if (!file.Good() || !file.Publish()) {
      // Publishing can also fail because it was cancelled, so the interrupt is asked for again
      // before the failure is reported as a write error.
      if (InterruptRequested()) throw TInterrupted();
      err << "necksim: " << CannotWrite(output, file.Error()) << '\n';
      return ExitStatus({.OutputFailed = true});
    }
    // The metadata comes after the table is in place; if it cannot be written, the merged table
    // stays and the exit status reports the failed output.
    if (HasMetadataSidecar(output)) {
      std::vector<std::string> names;
      if (*format == TResultsFormat::Csv) {
        names = static_cast<const TCsvReader&>(*sources.front().Reader).Header;
      } else {
        // JSON Lines has no header, so the column names are the keys of the first row written. The
        // ordered variant keeps them in the order of the text, and parsing without exceptions
        // yields a value that is not an object on failure, which leaves the list empty.
        const auto row = nlohmann::ordered_json::parse(identity->Text, nullptr, false);
        if (row.is_object())
          for (const auto& item : row.items()) names.push_back(item.key());
      }
      if (const std::string problem =
              WriteMergedMetadata(output, inputs, names, identity->SweepId, identity->SweepPoints);
          !problem.empty()) {
        err << "necksim: " << problem << '\n';
        return ExitStatus({.OutputFailed = true});
      }
    }
  } catch (const TRefusal& refusal) {
    // The message may quote file names and table contents, so control characters are escaped
    // before it is printed.
    err << "necksim: --merge-results: " << EscapeControls(refusal.what()) << '\n';
    return ExitUsageError;
  } catch (const TInterrupted&) {
    // The temporary went with the results file; the previous table is as it was.
    err << "necksim: --merge-results: interrupted; '" << EscapeControls(output)
        << "' is left as it was\n";
    return ExitStatus({.Interrupted = true});
  }
  return ExitSuccess;
}

}  // namespace necksim
