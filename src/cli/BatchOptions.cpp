// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/BatchOptions.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "cli/WholeNumber.h"
#include "display/Board.h"
#include "io/ParameterFile.h"
#include "io/Utf8.h"
#include "study/Specimens.h"
#include "study/VariedOption.h"

namespace necksim {

namespace {
// Checks only that the text is a whole number that fits an int and names `what` in the error;
// ParseSet checks the board's range afterwards.
int ParseSmallInt(std::string_view text, std::string_view what) {
  if (const std::optional<int> value = WholeNumber<int>(text)) return *value;
  throw std::invalid_argument("malformed " + std::string(what) + " '" + std::string(text) + "'");
}

// Decides which form of --set was given: a name starts with a letter, so an address such as "1,2"
// fails at its first character. The casts matter because the character functions are undefined for
// negative char values, which bytes beyond ASCII can be.
bool IsName(std::string_view text) {
  if (text.empty() || !std::isalpha(static_cast<unsigned char>(text[0]))) return false;
  return std::all_of(text.begin(), text.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
  });
}

// "NAME=TEXT": a value cell by its name (case-sensitive).
TTypeCell ParseNamedSet(std::string_view name, std::string text) {
  const TBoardCell* cell = FindBoardCell(name);
  if (cell == nullptr)
    throw std::invalid_argument(
        "unknown parameter '" + std::string(name) + "' in --set (did you mean '" +
        std::string(NearestParameterName(name)) + "'? necksim --list-parameters shows them all)");
  // From here on the name is gone: the action holds the cell's column and row, just as the
  // C,R=TEXT form does.
  return TTypeCell{cell->Address.Column, cell->Address.Row, std::move(text)};
}

// "C,R=TEXT": column 1..4, row 0..11; TEXT may be empty and may hold '=' and ','. Or "NAME=TEXT".
TTypeCell ParseSet(const std::string& value) {
  // The first '=' ends the cell's part and any later one belongs to the text: "1,2=a=b" sets
  // column 1, row 2 to "a=b".
  const auto equals = value.find('=');
  // The board keeps texts exactly as typed, and the JSON state must stay valid UTF-8.
  if (equals != std::string::npos && !IsValidUtf8(std::string_view(value).substr(equals + 1)))
    throw std::invalid_argument("--set " + value.substr(0, equals) +
                                ": the text is not valid UTF-8");
  if (equals != std::string::npos && IsName(std::string_view(value).substr(0, equals)))
    return ParseNamedSet(std::string_view(value).substr(0, equals), value.substr(equals + 1));
  const auto comma = value.find(',');
  // A comma after the '=' belongs to the text, not to an address: in "12=3,5" the '=' is at 2 and
  // the comma at 4, so this is refused instead of giving substr below a wrapped length.
  if (equals == std::string::npos || comma == std::string::npos || comma > equals)
    throw std::invalid_argument("malformed cell address in --set '" + value +
                                "' (expected C,R=TEXT or NAME=TEXT)");
  TTypeCell action;
  action.Column = ParseSmallInt(std::string_view(value).substr(0, comma), "column");
  // The length leaves out both delimiters: for "3,11=x" the comma is at 1 and the '=' at 4, so 4 -
  // 1 - 1 = 2 characters, "11", are the row.
  action.Row = ParseSmallInt(std::string_view(value).substr(comma + 1, equals - comma - 1), "row");
  // Column 0 holds the group titles, which the window does not let the user edit either.
  if (action.Column < 1 || !TBoard::IsCell(action.Column, action.Row))
    throw std::invalid_argument("--set cell (" + std::to_string(action.Column) + "," +
                                std::to_string(action.Row) + ") is outside columns 1 to " +
                                std::to_string(BoardColumns - 1) + " and rows 0 to " +
                                std::to_string(BoardRows - 1));
  action.Text = value.substr(equals + 1);
  return action;
}

TSelectMode ParseMode(const std::string& value) {
  TSelectMode action;
  // The selector's item indices are accepted too, as the JSON state records them.
  std::optional<TMode> mode = ModeFromName(value);
  // Names are tried first; only a value of one or two characters is then read as an index, so
  // "001" is reported as an unknown mode.
  if (!mode && value.size() <= 2) {
    if (const std::optional<int> index = WholeNumber<int>(value)) mode = ModeFromIndex(*index);
  }
  if (mode)
    action.Mode = *mode;
  else
    throw std::invalid_argument("unknown mode '" + value + "' (none, rate, temperature, mea)");
  return action;
}

// Only records the command. The driver presses it at its place among the actions, so a --set given
// after a --press has no effect on that press.
TPressCommand ParsePress(const std::string& value) {
  TPressCommand action;
  const std::optional<TCommand> command = CommandFromOptionName(value);
  if (!command)
    throw std::invalid_argument("unknown command '" + value + "' (heterogeneity, curve, execute)");
  action.Command = *command;
  return action;
}

TBatchOptions::TShard ParseShard(const std::string& value) {
  const auto slash = value.find('/');
  std::optional<std::int64_t> index, count;
  if (slash != std::string::npos) {
    index = WholeNumber<std::int64_t>(std::string_view(value).substr(0, slash));
    count = WholeNumber<std::int64_t>(std::string_view(value).substr(slash + 1));
  }
  // Without a slash both numbers stay empty and end in this same error. The index counts from
  // zero: with K = 4, "0/4" to "3/4" pass and "4/4" is refused.
  if (!index || !count || *index < 0 || *count < 1 || *index >= *count)
    throw std::invalid_argument("--shard '" + value + "': expected I/K with 0 <= I < K");
  return {*index, *count};
}

int ParseJobs(const std::string& value) {
  const std::optional<int> jobs = WholeNumber<int>(value);
  if (!jobs || *jobs < 1 || *jobs > 4096)
    throw std::invalid_argument("--jobs '" + value + "': expected a number of threads, 1 to 4096");
  return *jobs;
}

std::uint64_t ParseSeed(const std::string& value) {
  const std::optional<std::uint64_t> seed = WholeNumber<std::uint64_t>(value);
  // The type is unsigned, so only the upper bound needs a test; zero is a valid seed.
  if (!seed || *seed > MaxDesignSeed)
    throw std::invalid_argument("--seed '" + value + "': expected a whole number, 0 to " +
                                std::to_string(MaxDesignSeed));
  return *seed;
}

std::int64_t ParseReplicates(const std::string& value) {
  const std::optional<std::int64_t> count = WholeNumber<std::int64_t>(value);
  if (!count || *count < 1 || *count > MaxReplicates)
    throw std::invalid_argument("--replicates '" + value +
                                "': expected a number of specimens, 1 to " +
                                std::to_string(MaxReplicates));
  return *count;
}
}  // namespace

bool IsSweep(const TBatchOptions& options) {
  // One of these options is enough, so --jobs 4 alone already makes the job a sweep. The optionals
  // are tested for presence, not value: --seed 0 counts too. A new sweep option must be added
  // here, or JobOf would take a line holding only that option for a plain run.
  return !options.Sweeps.empty() || options.ResultsPath || options.PointDirectory ||
         options.PointOutputs || options.Jobs || options.Shard || options.Design ||
         !options.Varied.empty() || options.Seed || options.Scramble || options.Replicates ||
         options.Resume;
}

namespace {
// A job that stands alone on its line, `necksim NAME OUT INPUT...`: none without NAME.
std::optional<TFilesJob> ParseFilesJob(const std::vector<std::string>& arguments,
                                       const std::string& name, std::string_view inputs) {
  // Searches the whole line, so that a name found after other options is an error rather than a
  // reason to ignore them. The match is exact: "NAME=OUT" is not found here and ends as an unknown
  // option in ParseBatchOptions.
  const auto at = std::find(arguments.begin(), arguments.end(), name);
  if (at == arguments.end()) return std::nullopt;
  // Three arguments are the least: the name, the output and one input.
  if (at != arguments.begin() || arguments.size() < 3)
    throw std::invalid_argument(name + " is the only option on its line: necksim " + name +
                                " OUT " + std::string(inputs) + "...");
  return TFilesJob{arguments[1], {arguments.begin() + 2, arguments.end()}};
}
}  // namespace

// Must be asked before ParseBatchOptions, whose table lacks this name and would report it as
// unknown; the same holds for ParseStatisticsJob.
std::optional<TMergeJob> ParseMergeJob(const std::vector<std::string>& arguments) {
  return ParseFilesJob(arguments, "--merge-results", "FILE");
}

std::optional<TStatisticsJob> ParseStatisticsJob(const std::vector<std::string>& arguments) {
  return ParseFilesJob(arguments, "--statistics", "RESULTS");
}

// The order settles lines that fit several jobs: --jobs 4 --help gives Help, not Sweep. Sweep and
// Replay cannot meet in options that came from ParseBatchOptions, which refuses the pair.
TBatchJob JobOf(const TBatchOptions& options) {
  if (options.Help) return TBatchJob::Help;
  if (options.Version) return TBatchJob::Version;
  if (options.ListParameters) return TBatchJob::ListParameters;
  if (IsSweep(options)) return TBatchJob::Sweep;
  if (options.ReplayPath) return TBatchJob::Replay;
  return TBatchJob::Run;
}

namespace {
// How an option takes its value: the next argument (or after '='), none, or only after '='.
enum class TTakes { Value, Nothing, InlineOnly };

// One row of the option table. Apply receives the value already separated from the name, an empty
// one for TTakes::Nothing, and reports a bad value by throwing std::invalid_argument, which passes
// through ParseBatchOptions to its caller. It is a plain function pointer, so the lambdas in the
// table cannot capture anything.
struct TOptionRule {
  std::string_view Name;
  TTakes Takes;
  void (*Apply)(TBatchOptions& options, std::string value);
  std::string_view Default = {};  // TTakes::InlineOnly: the value when none is given
};

// Every option the parser accepts but --merge-results and --statistics, which are jobs of their
// own.
const std::vector<TOptionRule>& OptionRules() {
  // Built on the first call and shared afterwards. ParseBatchOptions relies on this: it compares
  // iterators taken from separate calls, which is valid only because each call returns the same
  // vector.
  static const std::vector<TOptionRule> rules = {
      {"--list-parameters", TTakes::InlineOnly,
       [](TBatchOptions& o, std::string format) {
         // A bare --list-parameters arrives as "text" from the rule's default, while
         // "--list-parameters=" arrives empty and is refused.
         if (format != "text" && format != "json")
           throw std::invalid_argument("--list-parameters takes text or json");
         o.ListParameters = format;
       },
       "text"},
      {"--set", TTakes::Value,
       [](TBatchOptions& o, std::string v) { o.Actions.emplace_back(ParseSet(v)); }},
      {"--mode", TTakes::Value,
       [](TBatchOptions& o, std::string v) { o.Actions.emplace_back(ParseMode(v)); }},
      {"--press", TTakes::Value,
       [](TBatchOptions& o, std::string v) { o.Actions.emplace_back(ParsePress(v)); }},
      {"--load", TTakes::Value,
       [](TBatchOptions& o, std::string v) {
         // Only the path is known yet; the null file pointer is filled by the driver's
         // ReadLoadedFiles before any action runs.
         o.Actions.emplace_back(TLoadFile{std::move(v), nullptr});
       }},
      {"--replay", TTakes::Value,
       [](TBatchOptions& o, std::string v) {
         if (o.ReplayPath) throw std::invalid_argument("--replay is given once");
         // Rules are applied in argument order, so any action already in the list was given before
         // --replay. Actions given after it pass and run once the replayed ones are done.
         if (!o.Actions.empty())
           throw std::invalid_argument(
               "--replay comes before --set, --mode, --load and --press: the replay starts "
               "from a fresh program");
         o.ReplayPath = std::move(v);
       }},
      {"--save-run", TTakes::Value, [](TBatchOptions& o, std::string v) { o.SaveRunPath = v; }},
      {"--json", TTakes::Value, [](TBatchOptions& o, std::string v) { o.JsonPath = v; }},
      {"--csv", TTakes::Value, [](TBatchOptions& o, std::string v) { o.CsvDirectory = v; }},
      {"--png", TTakes::Value, [](TBatchOptions& o, std::string v) { o.PngDirectory = v; }},
      {"--decimal-separator", TTakes::Value,
       [](TBatchOptions& o, std::string v) {
         if (v != "." && v != ",")
           throw std::invalid_argument("--decimal-separator takes '.' or ','");
         // The check above leaves exactly one character, so v[0] is the whole value.
         o.DecimalSeparator = v[0];
       }},
      {"--sweep", TTakes::Value, [](TBatchOptions& o, std::string v) { o.Sweeps.push_back(v); }},
      {"--results", TTakes::Value,
       [](TBatchOptions& o, std::string v) {
         if (o.ResultsPath) throw std::invalid_argument("--results is given once");
         o.ResultsPath = v;
       }},
      {"--point-dir", TTakes::Value, [](TBatchOptions& o, std::string v) { o.PointDirectory = v; }},
      {"--point-outputs", TTakes::Value,
       [](TBatchOptions& o, std::string v) {
         // Both orders of the pair pass and the text is kept as typed, so PointOutputs can also
         // hold "csv,json".
         if (v != "json" && v != "csv" && v != "json,csv" && v != "csv,json")
           throw std::invalid_argument("--point-outputs takes json, csv or json,csv");
         o.PointOutputs = v;
       }},
      {"--jobs", TTakes::Value, [](TBatchOptions& o, std::string v) { o.Jobs = ParseJobs(v); }},
      {"--shard", TTakes::Value,
       [](TBatchOptions& o, std::string v) {
         if (o.Shard) throw std::invalid_argument("--shard is given once");
         o.Shard = ParseShard(v);
       }},
      {"--design", TTakes::Value,
       [](TBatchOptions& o, std::string v) {
         // A second design is refused rather than replacing the first. The KIND:N text is stored
         // unparsed, so a malformed one gets through this parser.
         if (o.Design) throw std::invalid_argument("--design is given once");
         o.Design = v;
       }},
      {"--vary", TTakes::Value, [](TBatchOptions& o, std::string v) { o.Varied.push_back(v); }},
      {"--seed", TTakes::Value, [](TBatchOptions& o, std::string v) { o.Seed = ParseSeed(v); }},
      {"--scramble", TTakes::Nothing, [](TBatchOptions& o, std::string) { o.Scramble = true; }},
      {"--replicates", TTakes::Value,
       [](TBatchOptions& o, std::string v) { o.Replicates = ParseReplicates(v); }},
      {"--resume", TTakes::Nothing, [](TBatchOptions& o, std::string) { o.Resume = true; }},
      {"--summary", TTakes::Nothing, [](TBatchOptions& o, std::string) { o.Summary = true; }},
      {"--help", TTakes::Nothing, [](TBatchOptions& o, std::string) { o.Help = true; }},
      {"-h", TTakes::Nothing, [](TBatchOptions& o, std::string) { o.Help = true; }},
      {"--version", TTakes::Nothing, [](TBatchOptions& o, std::string) { o.Version = true; }},
  };
  return rules;
}
}  // namespace

std::vector<std::string_view> BatchOptionNames() {
  std::vector<std::string_view> names;
  for (const TOptionRule& rule : OptionRules()) names.push_back(rule.Name);
  // The two jobs read by ParseFilesJob have no row in the table, so their names are added by hand;
  // another job of that kind needs its own line here.
  names.push_back("--merge-results");
  names.push_back("--statistics");
  return names;
}

// Goes through the arguments once, left to right: splits off an inline value, finds the option's
// rule, obtains the value as the rule demands and applies it at once. Rules that involve several
// options are checked after the loop, where the order of the arguments no longer matters.
TBatchOptions ParseBatchOptions(const std::vector<std::string>& arguments) {
  TBatchOptions options;
  options.Arguments = arguments;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string name = arguments[i];
    std::optional<std::string> inlineValue;
    if (name.rfind("--", 0) == 0) {
      // Splits at the first '=' only, so "--set=1,2=5" gives the name --set and the value "1,2=5".
      // The value is copied out before resize cuts it off the name.
      if (const auto equals = name.find('='); equals != std::string::npos) {
        inlineValue = name.substr(equals + 1);
        name.resize(equals);
      }
    }
    const auto rule = std::find_if(OptionRules().begin(), OptionRules().end(),
                                   [&](const TOptionRule& r) { return r.Name == name; });
    if (rule == OptionRules().end())
      throw std::invalid_argument("unknown option '" + arguments[i] + "' (see --help)");
    std::string value;
    switch (rule->Takes) {
      case TTakes::Value:
        // An inline value wins, even an empty one. Otherwise the next argument is consumed
        // whatever it looks like: in "--json --help" the path is "--help" and no help is asked
        // for.
        if (inlineValue)
          value = std::move(*inlineValue);
        else if (i + 1 < arguments.size())
          value = arguments[++i];
        else
          throw std::invalid_argument(name + " needs a value");
        break;
      case TTakes::Nothing:
        if (inlineValue) throw std::invalid_argument(name + " takes no value");
        break;
      case TTakes::InlineOnly:
        // The next argument is never taken here: in "--list-parameters json" the word json is
        // looked up as an option of its own and is unknown.
        value = inlineValue ? *inlineValue : std::string(rule->Default);
        break;
    }
    rule->Apply(options, std::move(value));
  }
  // A value can only be inline here, so the option fills one argument and a larger count means
  // that something else was given, --help or a repetition included.
  if (options.ListParameters && arguments.size() > 1)
    throw std::invalid_argument("--list-parameters stands alone: it runs nothing");
  if (options.Version && arguments.size() > 1)
    throw std::invalid_argument("--version stands alone: it runs nothing");
  // A replayed run takes its separator from the saved state, so one given here would have no
  // effect.
  if (options.ReplayPath && options.DecimalSeparator)
    throw std::invalid_argument(
        "--replay uses the saved state's decimal separator: --decimal-separator cannot be given "
        "with it");
  // IsSweep answers for each sweep option, so --replay with no more than --jobs 4 is refused too.
  if (options.ReplayPath && IsSweep(options))
    throw std::invalid_argument("--replay runs one state again: it cannot be part of a sweep");
  return options;
}

}  // namespace necksim
