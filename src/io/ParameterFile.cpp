// SPDX-License-Identifier: GPL-3.0-or-later
#include "io/ParameterFile.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <new>
#include <optional>
#include <sstream>

#include "display/Board.h"
#include "io/JsonCapture.h"
#include "io/TerminalText.h"
#include "io/Utf8.h"
#include "platform/CommandError.h"
#include "platform/TextConversion.h"
#include "simulation/Actions.h"
#include "simulation/Program.h"

namespace necksim {

namespace {
using nlohmann::json;

// necksim_version says which version wrote the file; a reader of any version takes the file.
const std::set<std::string> RunFields{"format", "necksim_version", "decimal_separator", "mode",
                                      "parameters"};
// The fields a state must have. Unlike RunFields this is no limit: ReadState ignores other
// top-level fields.
const std::set<std::string> StateFields{"format", "decimal_separator", "mode", "board"};

// The type matters as much as the text: ReadFields lets a TFileError through unchanged, while
// other exceptions met during the capture are reworded as invalid JSON.
[[noreturn]] void Fail(const std::string& name, const std::string& problem) {
  throw TFileError("'" + name + "': " + problem);
}

// A value as an error quotes it: a scalar as its JSON text, cut to a few hundred characters; a
// container by its kind (printing one would walk it recursively).
std::string ValueText(const json& value) {
  if (value.is_array()) return "an array";
  if (value.is_object()) return "an object";
  // The replace handler keeps dump from throwing on bytes that are not valid UTF-8, which would
  // lose the message being built.
  return BoundedText(value.dump(-1, ' ', false, json::error_handler_t::replace));
}

// An integer field's value when it is an integer from `lo` to `hi`. Checked before narrowing: a
// JSON integer may be anything from -2^63 to 2^64 - 1.
std::optional<int> IntegerIn(const json& value, int lo, int hi) {
  std::int64_t number = 0;
  if (value.is_number_unsigned()) {
    // Compared unsigned, before the cast: with `hi` 2, the value 2^64 - 1 is refused here, whereas
    // cast first it would be -1 and pass as a state's mode. `hi` must not be negative, as its own
    // cast would make it a huge bound.
    if (value.get<std::uint64_t>() > static_cast<std::uint64_t>(hi)) return std::nullopt;
    number = static_cast<std::int64_t>(value.get<std::uint64_t>());
  } else if (value.is_number_integer()) {
    // is_number_integer() is true for unsigned values as well, so this branch has to come second;
    // what reaches it fits in 64 signed bits.
    number = value.get<std::int64_t>();
  } else {
    // Also taken by numbers with a fraction or an exponent: 2.0 is not accepted for 2.
    return std::nullopt;
  }
  if (number < lo || number > hi) return std::nullopt;
  return static_cast<int>(number);
}

// The default of '.' serves run files only, since ReadState has already insisted on the field. The
// check leaves a text of exactly one character, so taking its first is sound.
char SeparatorOf(const TCapturedObject& file, const std::string& name) {
  const auto found = file.Fields.find("decimal_separator");
  if (found == file.Fields.end()) return '.';
  const json& value = found->second;
  if (!value.is_string() || (value != "." && value != ","))
    Fail(name, "\"decimal_separator\" must be \".\" or \",\"");
  return value.get<std::string>()[0];
}

TParameterFile ReadRun(const TCapturedObject& file, const std::string& name) {
  // Goes through Keys and not Fields: Fields has only the values that the filter in ReadFields
  // keeps, so an unknown field would not show up there, nor does the accepted necksim_version.
  for (const std::string& key : file.Keys)
    if (!RunFields.contains(key))
      Fail(name, "unknown field " + QuoteText(key) +
                     " (a run file has format, necksim_version, decimal_separator, mode, " +
                     "parameters)");
  TParameterFile result;
  result.DecimalSeparator = SeparatorOf(file, name);
  if (const auto mode = file.Fields.find("mode"); mode != file.Fields.end()) {
    // A mode that is not a text and a text that names no mode both end as nullopt, so one message
    // covers the two.
    const std::optional<TMode> found =
        mode->second.is_string() ? ModeFromName(mode->second.get<std::string>()) : std::nullopt;
    if (!found)
      Fail(name, "unknown mode " + ValueText(mode->second) + " (none, rate, temperature, mea)");
    result.Mode = *found;
  }
  const auto parameters = file.Fields.find("parameters");
  // "parameters" is optional; without it the file sets just the mode and the separator, and Cells
  // stays empty.
  if (parameters == file.Fields.end()) return result;
  if (!parameters->second.is_object()) Fail(name, "\"parameters\" must be an object");
  for (const auto& [key, value] : parameters->second.items()) {
    const TBoardCell* cell = FindBoardCell(std::string_view(key));
    if (cell == nullptr)
      Fail(name, "unknown parameter " + QuoteText(key) + " (did you mean '" +
                     std::string(NearestParameterName(key)) + "'?)");
    // Containers are turned away before the next check, whose message prints the value with dump
    // and would walk them recursively.
    if (value.is_array() || value.is_object())
      Fail(name, "parameter '" + key + "' must be a text in quotes, not " + ValueText(value));
    // The value is dumped twice to show the user what to type: the inner dump makes 0.5 the text
    // 0.5, the outer one puts it in quotes as "0.5".
    if (!value.is_string())
      Fail(name, "parameter '" + key + "' must be a text in quotes, e.g. " +
                     BoundedText(json(value.dump(-1, ' ', false, json::error_handler_t::replace))
                                     .dump(-1, ' ', false, json::error_handler_t::replace)));
    // The text is passed on as it stands; whether it is a number in the file's separator is not
    // looked at here.
    result.Cells.push_back({cell->Address, value.get<std::string>()});
  }
  return result;
}

// A board as the state writes it: BoardRows arrays of BoardColumns texts.
bool IsBoardShaped(const json& board) {
  // `shaped` ends both loops at the first mismatch, so a row is indexed only after it has proved
  // to be an array of the right length. Both callers rely on this before they index or copy the
  // texts.
  bool shaped = board.is_array() && board.size() == BoardRows;
  for (std::size_t row = 0; shaped && row < board.size(); ++row) {
    shaped = board[row].is_array() && board[row].size() == BoardColumns;
    for (std::size_t column = 0; shaped && column < board[row].size(); ++column)
      shaped = board[row][column].is_string();
  }
  return shaped;
}

// The typed fields of one action object; a missing or mistyped field is a bad file.
class TActionFields {
 public:
  // `object` and `name` are held by reference and must outlive this. Construction looks at
  // nothing, so it may be given a value that is not an object, and Bad can then report that.
  TActionFields(const json& object, std::string where, const std::string& name)
      : Object(object), Where(std::move(where)), Name(name) {}

  // Gives messages such as 'FILE': action 3: no "op" field.
  [[noreturn]] void Bad(const std::string& problem) const { Fail(Name, Where + ": " + problem); }

  const json& Field(const char* key) const {
    const auto found = Object.find(key);
    if (found == Object.end()) Bad(std::string("no \"") + key + "\" field");
    return *found;
  }
  int Integer(const char* key, int lo, int hi) const {
    const std::optional<int> value = IntegerIn(Field(key), lo, hi);
    if (!value)
      Bad(std::string("\"") + key + "\" must be an integer from " + std::to_string(lo) + " to " +
          std::to_string(hi));
    return *value;
  }
  std::string Text(const char* key) const {
    const json& value = Field(key);
    if (!value.is_string()) Bad(std::string("\"") + key + "\" must be a text");
    return value.get<std::string>();
  }
  // Actions give the mode by name, while the state's own "mode" field is an index from -1 to 2.
  TMode Mode() const {
    const std::optional<TMode> mode = ModeFromName(Text("mode"));
    if (!mode) Bad("unknown mode " + QuoteText(Text("mode")) + " (none, rate, temperature, mea)");
    return *mode;
  }
  // Only `keys` (besides "op") may be present.
  void Only(std::initializer_list<const char*> keys) const {
    // The comparison is of contents, a std::string against each allowed text. "op" is exempt
    // because ReadAction has read it before choosing the list.
    for (const auto& [key, value] : Object.items())
      if (key != "op" && std::none_of(keys.begin(), keys.end(),
                                      [&key](const char* allowed) { return key == allowed; }))
        Bad("unknown field " + QuoteText(key));
  }

 private:
  const json& Object;
  std::string Where;
  const std::string& Name;
};

// Picks the action type by comparing "op" with each RecordName. Each branch calls Only first, so
// an unknown field is reported ahead of a missing or mistyped one. A new action needs a branch
// here and its name in the message for unknown ops.
TProgramAction ReadAction(const json& object, std::size_t index, char separator,
                          const std::string& name) {
  const TActionFields fields(object, "action " + std::to_string(index + 1), name);
  // Has to come before the first field is read, or a bare number would be reported as having no
  // "op".
  if (!object.is_object()) fields.Bad("must be an object");
  const std::string op = fields.Text("op");
  if (op == TTypeCell::RecordName) {
    fields.Only({"column", "row", "text"});
    return TTypeCell{fields.Integer("column", 0, BoardColumns - 1),
                     fields.Integer("row", 0, BoardRows - 1), fields.Text("text")};
  }
  if (op == TSelectMode::RecordName) {
    fields.Only({"mode"});
    return TSelectMode{fields.Mode()};
  }
  if (op == TLoadBoard::RecordName) {
    fields.Only({"board", "mode", "decimal_separator"});
    const json& board = fields.Field("board");
    if (!IsBoardShaped(board))
      fields.Bad("\"board\" must be " + std::to_string(BoardRows) + " rows of " +
                 std::to_string(BoardColumns) + " texts");
    TLoadBoard load;
    // Flattens the board row by row, so the text of a cell ends at index row * BoardColumns +
    // column.
    for (const json& row : board)
      for (const json& text : row) load.Board.push_back(text.get<std::string>());
    load.Mode = fields.Mode();
    const std::string loaded = fields.Text("decimal_separator");
    // The board's texts are written with the program's separator, which never changes.
    if (loaded != std::string(1, separator))
      fields.Bad("\"decimal_separator\" must be the state's, '" + std::string(1, separator) + "'");
    load.DecimalSeparator = separator;
    return load;
  }
  if (op == TMoveRow::RecordName) {
    fields.Only({"from", "to"});
    return TMoveRow{fields.Integer("from", 0, BoardRows - 1),
                    fields.Integer("to", 0, BoardRows - 1)};
  }
  if (op == TRestoreDefaults::RecordName) {
    fields.Only({});
    return TRestoreDefaults{};
  }
  // The last op is tested the other way round: whatever is not a press by now is unknown, and the
  // code below handles the press.
  if (op != TPressCommand::RecordName)
    fields.Bad("unknown op " + QuoteText(op) + " (set, mode, load, move_row, defaults, press)");
  fields.Only({"command", "interrupt"});
  const std::string text = fields.Text("command");
  const std::optional<TCommand> command = CommandFromName(text);
  if (!command)
    fields.Bad("unknown command " + QuoteText(text) + " (heterogeneity, curve, execute)");
  TPressCommand press{*command, std::nullopt};
  const json& interrupt = fields.Field("interrupt");
  // The field must be present even when nothing was interrupted: null leaves Interrupt empty,
  // whereas a missing field has already failed in Field.
  if (!interrupt.is_null()) {
    const TActionFields at(interrupt, "action " + std::to_string(index + 1) + ": \"interrupt\"",
                           name);
    if (!interrupt.is_object()) at.Bad("must be null or an object");
    at.Only({"repeat", "cycle"});
    // Repeats count from 1 and cycles from 0, so cycle 0 is valid and repeat 0 is a bad file.
    press.Interrupt = TInterrupt{at.Integer("repeat", 1, std::numeric_limits<int>::max()),
                                 at.Integer("cycle", 0, std::numeric_limits<int>::max())};
  }
  return press;
}

TParameterFile ReadState(const TCapturedObject& file, const std::string& name) {
  // Makes the at() calls below certain to find their fields. That holds only while the filter in
  // ReadFields keeps each of them, so a field added here and read with at() must be added there
  // too.
  for (const std::string& key : StateFields)
    if (!file.Keys.contains(key)) Fail(name, "the saved state has no \"" + key + "\" field");
  TParameterFile result;
  result.IsState = true;
  result.DecimalSeparator = SeparatorOf(file, name);
  const json& mode = file.Fields.at("mode");
  // The index is range-checked as an integer before ModeFromIndex sees it; a text, 1.5 or 3 gives
  // nullopt and fails below.
  const std::optional<int> index = IntegerIn(mode, -1, 2);
  const std::optional<TMode> found = index ? ModeFromIndex(*index) : std::nullopt;
  if (!found) Fail(name, "\"mode\" must be -1, 0, 1 or 2");
  result.Mode = *found;
  const json& board = file.Fields.at("board");
  if (!IsBoardShaped(board))
    Fail(name, "\"board\" must be " + std::to_string(BoardRows) + " rows of " +
                   std::to_string(BoardColumns) + " texts");
  // Every cell is taken, empty texts included. The file is indexed row first, while a cell's
  // address is {column, row}.
  for (int row = 0; row < BoardRows; ++row)
    for (int column = 0; column < BoardColumns; ++column)
      result.Cells.push_back({{column, row}, board[row][column].get<std::string>()});
  if (const auto actions = file.Fields.find("actions"); actions != file.Fields.end()) {
    if (!actions->second.is_array()) Fail(name, "\"actions\" must be an array");
    // Tells a state with an empty list of actions from one without the field, as Actions is empty
    // in both cases.
    result.HasActions = true;
    for (std::size_t i = 0; i < actions->second.size(); ++i)
      result.Actions.push_back(ReadAction(actions->second[i], i, result.DecimalSeparator, name));
  }
  return result;
}

// Streams the file through the filter, then lets "format" choose between ReadRun and ReadState.
// `file` belongs to the caller so that Read can take the kept fields apart whether this returns or
// throws.
TParameterFile ReadFields(std::istream& in, std::size_t size, const std::string& name,
                          TCapturedObject& file) {
  try {
    // The filter is asked key by key, so a "parameters" in a file over the limit stops the reading
    // before its value is stored. Keys it declines are still recorded by name.
    file = CaptureTopLevel(in, [&](const std::string& key) {
      // A run file's fields come early; a long state is only ever streamed past.
      if (key == "parameters" && size > MaxRunFileSize)
        Fail(name, "a run file is at most 1 MiB (this one has " + std::to_string(size) + " bytes)");
      return key == "format" || key == "decimal_separator" || key == "mode" || key == "board" ||
             key == "parameters" || key == "actions";
    });
  } catch (const TFileError&) {
    // The handlers go from special to general: below std::exception, the filter's own error and
    // the depth error would both come out as "not valid JSON".
    throw;
  } catch (const TJsonTooDeep&) {
    Fail(name, "nested deeper than " + std::to_string(MaxJsonDepth) +
                   " levels (a run file or saved state nests at most " +
                   std::to_string(MaxJsonDepth) + ")");
  } catch (const std::bad_alloc&) {
    // Left to Read, which frees the kept fields before it builds a message, since building one
    // needs memory itself.
    throw;
  } catch (const std::exception& error) {
    Fail(name, "not valid JSON (" + ValidUtf8(error.what()) + ")");
  }
  // Looked up only after the whole capture, so "format" may stand anywhere among the top-level
  // fields.
  const auto format = file.Fields.find("format");
  if (format == file.Fields.end())
    Fail(name, "no \"format\" field (expected \"necksim-run/1\" or \"necksim-state/1\")");
  if (format->second == RunFormat) {
    // The filter checks the size only when it meets "parameters"; this catches a large run file
    // that has none. Exactly 1048576 bytes still pass.
    if (size > MaxRunFileSize)
      Fail(name, "a run file is at most 1 MiB (this one has " + std::to_string(size) + " bytes)");
    return ReadRun(file, name);
  }
  if (format->second == StateFormat) return ReadState(file, name);
  Fail(name, "unknown format " + ValueText(format->second) +
                 " (expected \"necksim-run/1\" or \"necksim-state/1\")");
}

// A file too large for the memory left (a state of a million actions under a low limit) is a bad
// file like any other; the memory its reading took is free again when the message is made. The
// kept fields are always taken apart by Dismantle, as memory may be short even after a success.
TParameterFile Read(std::istream& in, std::size_t size, const std::string& name) {
  // Both stand outside the try so that they survive the handlers: `file` for Dismantle, `read` to
  // show whether a result was made.
  TCapturedObject file;
  std::optional<TParameterFile> read;
  try {
    read = ReadFields(in, size, name, file);
  } catch (const std::bad_alloc&) {
  } catch (...) {
    Dismantle(file);
    throw;
  }
  Dismantle(file);
  // `read` is empty only after bad_alloc, since the other exceptions were rethrown above. By now
  // the reading has unwound and the kept fields are gone, which leaves room for the message.
  if (!read) Fail(name, "out of memory reading it (" + std::to_string(size) + " bytes)");
  return std::move(*read);
}

// Levenshtein distance with only two rows kept: after row i, previous[j] is the cost of turning
// the first i bytes of `a` into the first j of `b`. "rate" to "Rate" costs 1, to "late" 2, to
// "rates" 2. It works on bytes, so inserting a two-byte UTF-8 letter costs 4.
int EditDistance(std::string_view a, std::string_view b) {
  // Doubled costs, so that a difference of case alone costs half a substitution.
  std::vector<int> previous(b.size() + 1), current(b.size() + 1);
  // From an empty prefix there are only insertions, at 2 each. If `a` is empty this row is the
  // answer.
  for (std::size_t j = 0; j <= b.size(); ++j) previous[j] = static_cast<int>(2 * j);
  for (std::size_t i = 1; i <= a.size(); ++i) {
    current[0] = static_cast<int>(2 * i);
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const char x = a[i - 1], y = b[j - 1];
      const int substitution = x == y ? 0
                                      : (std::tolower(static_cast<unsigned char>(x)) ==
                                                 std::tolower(static_cast<unsigned char>(y))
                                             ? 1
                                             : 2);
      // The cheapest of dropping a byte of `a`, adding one of `b`, and replacing or keeping one.
      current[j] = std::min({previous[j] + 2, current[j - 1] + 2, previous[j - 1] + substitution});
    }
    // The finished row becomes `previous`, which is why the result is read from there. The old
    // values left in `current` do no harm, as each is overwritten before it is read.
    std::swap(previous, current);
  }
  return previous[b.size()];
}
}  // namespace

TParameterFile ReadParameterFile(const std::string& path) {
  namespace fs = std::filesystem;
  // The overloads taking an error code do not throw, so a failed check comes out as a TFileError
  // instead of a filesystem_error.
  std::error_code error;
  if (!fs::exists(path, error)) throw TFileError("'" + path + "': no such file");
  // Must precede the opening: opening a pipe for reading could block until something writes to it.
  if (!fs::is_regular_file(path, error)) throw TFileError("'" + path + "': not a regular file");
  const auto size = static_cast<std::size_t>(fs::file_size(path, error));
  std::ifstream in(path, std::ios::binary);
  if (!in) throw TFileError("'" + path + "': cannot be read");
  return Read(in, size, path);
}

// The size handed on is that of the text in bytes, so the limit on run files applies here just as
// it does to a file.
TParameterFile ParseParameterText(std::string_view text, const std::string& name) {
  std::istringstream in{std::string(text)};
  return Read(in, text.size(), name);
}

// The first cell is the starting answer and only a strictly smaller distance replaces it, so a tie
// goes to the earlier cell. There is no cut-off: even a name unlike all of them gets a suggestion.
std::string_view NearestParameterName(std::string_view name) {
  std::string_view best = BoardCells[0].Name;
  int bestDistance = EditDistance(name, best);
  for (const TBoardCell& cell : BoardCells) {
    const int distance = EditDistance(name, cell.Name);
    if (distance < bestDistance) best = cell.Name, bestDistance = distance;
  }
  return best;
}

std::string NearestName(std::string_view name, const std::vector<std::string>& names) {
  std::size_t best = 0;
  // at() throws std::out_of_range on an empty list, where there is no name to return.
  int bestDistance = EditDistance(name, names.at(0));
  for (std::size_t i = 1; i < names.size(); ++i) {
    const int distance = EditDistance(name, names[i]);
    if (distance < bestDistance) best = i, bestDistance = distance;
  }
  return names[best];
}

}  // namespace necksim
