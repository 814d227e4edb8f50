// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/BatchOptions.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "cli/WholeNumber.h"
#include "display/Board.h"
#include "io/ParameterFile.h"
#include "io/Utf8.h"

namespace necksim {

namespace {
int ParseSmallInt(std::string_view text, std::string_view what) {
  if (const std::optional<int> value = WholeNumber<int>(text)) return *value;
  throw std::invalid_argument("malformed " + std::string(what) + " '" + std::string(text) + "'");
}

bool IsName(std::string_view text) {
  if (text.empty() || !std::isalpha(static_cast<unsigned char>(text[0]))) return false;
  return std::all_of(text.begin(), text.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
  });
}

// "NAME=TEXT": a value cell by its name (case-sensitive).
TBatchAction ParseNamedSet(std::string_view name, std::string text) {
  const TBoardCell* cell = FindBoardCell(name);
  if (cell == nullptr)
    throw std::invalid_argument(
        "unknown parameter '" + std::string(name) + "' in --set (did you mean '" +
        std::string(NearestParameterName(name)) + "'? necksim --list-parameters shows them all)");
  TBatchAction action;
  action.Kind = TBatchAction::TKind::Set;
  action.Column = cell->Address.Column;
  action.Row = cell->Address.Row;
  action.Text = std::move(text);
  return action;
}

// "C,R=TEXT": column 1..4, row 0..11; TEXT may be empty and may hold '=' and ','. Or "NAME=TEXT".
TBatchAction ParseSet(const std::string& value) {
  const auto equals = value.find('=');
  // The board keeps texts exactly as typed, and the JSON state must stay valid UTF-8.
  if (equals != std::string::npos && !IsValidUtf8(std::string_view(value).substr(equals + 1)))
    throw std::invalid_argument("--set " + value.substr(0, equals) +
                                ": the text is not valid UTF-8");
  if (equals != std::string::npos && IsName(std::string_view(value).substr(0, equals)))
    return ParseNamedSet(std::string_view(value).substr(0, equals), value.substr(equals + 1));
  const auto comma = value.find(',');
  if (equals == std::string::npos || comma == std::string::npos || comma > equals)
    throw std::invalid_argument("malformed cell address in --set '" + value +
                                "' (expected C,R=TEXT or NAME=TEXT)");
  TBatchAction action;
  action.Kind = TBatchAction::TKind::Set;
  action.Column = ParseSmallInt(std::string_view(value).substr(0, comma), "column");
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

TBatchAction ParseMode(const std::string& value) {
  TBatchAction action;
  action.Kind = TBatchAction::TKind::Mode;
  // The selector's item indices are accepted too, as the JSON state records them.
  std::optional<TMode> mode = ModeFromName(value);
  if (!mode && value.size() <= 2) {
    if (const std::optional<int> index = WholeNumber<int>(value)) mode = ModeFromIndex(*index);
  }
  if (mode)
    action.Mode = *mode;
  else
    throw std::invalid_argument("unknown mode '" + value + "' (none, rate, temperature, mea)");
  return action;
}

TBatchAction ParsePress(const std::string& value) {
  TBatchAction action;
  action.Kind = TBatchAction::TKind::Press;
  // "profile" is the batch interface's other name of the heterogeneity button.
  const std::optional<TCommand> command =
      value == "profile" ? TCommand::Heterogeneity : CommandFromName(value);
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
}  // namespace

bool IsSweep(const TBatchOptions& options) {
  return !options.Sweeps.empty() || options.ResultsPath || options.PointDirectory ||
         options.PointOutputs || options.Jobs || options.Shard;
}

TBatchOptions ParseBatchOptions(const std::vector<std::string>& arguments) {
  TBatchOptions options;
  options.Arguments = arguments;
  const auto merge = std::find(arguments.begin(), arguments.end(), "--merge-results");
  if (merge != arguments.end()) {
    if (merge != arguments.begin() || arguments.size() < 3)
      throw std::invalid_argument(
          "--merge-results is the only option on its line: necksim --merge-results OUT FILE...");
    options.MergeResults.assign(arguments.begin() + 1, arguments.end());
    return options;
  }
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string name = arguments[i];
    std::optional<std::string> inlineValue;
    if (name.rfind("--", 0) == 0) {
      if (const auto equals = name.find('='); equals != std::string::npos) {
        inlineValue = name.substr(equals + 1);
        name.resize(equals);
      }
    }
    auto value = [&]() -> std::string {
      if (inlineValue) return *inlineValue;
      if (i + 1 >= arguments.size()) throw std::invalid_argument(name + " needs a value");
      return arguments[++i];
    };
    auto flag = [&] {
      if (inlineValue) throw std::invalid_argument(name + " takes no value");
      return true;
    };
    if (name == "--list-parameters") {
      const std::string format = inlineValue.value_or("text");
      if (format != "text" && format != "json")
        throw std::invalid_argument("--list-parameters takes text or json");
      options.ListParameters = format;
    } else if (name == "--set") {
      options.Actions.push_back(ParseSet(value()));
    } else if (name == "--mode") {
      options.Actions.push_back(ParseMode(value()));
    } else if (name == "--press") {
      options.Actions.push_back(ParsePress(value()));
    } else if (name == "--load") {
      TBatchAction action;
      action.Kind = TBatchAction::TKind::Load;
      action.Text = value();
      options.Actions.push_back(std::move(action));
    } else if (name == "--replay") {
      if (options.ReplayPath) throw std::invalid_argument("--replay is given once");
      if (!options.Actions.empty())
        throw std::invalid_argument(
            "--replay comes before --set, --mode, --load and --press: the replay starts from a "
            "fresh program");
      options.ReplayPath = value();
    } else if (name == "--save-run") {
      options.SaveRunPath = value();
    } else if (name == "--json") {
      options.JsonPath = value();
    } else if (name == "--csv") {
      options.CsvDirectory = value();
    } else if (name == "--png") {
      options.PngDirectory = value();
    } else if (name == "--decimal-separator") {
      const std::string separator = value();
      if (separator != "." && separator != ",")
        throw std::invalid_argument("--decimal-separator takes '.' or ','");
      options.DecimalSeparator = separator[0];
    } else if (name == "--sweep") {
      options.Sweeps.push_back(value());
    } else if (name == "--results") {
      options.ResultsPath = value();
    } else if (name == "--point-dir") {
      options.PointDirectory = value();
    } else if (name == "--point-outputs") {
      const std::string outputs = value();
      if (outputs != "json" && outputs != "csv" && outputs != "json,csv" && outputs != "csv,json")
        throw std::invalid_argument("--point-outputs takes json, csv or json,csv");
      options.PointOutputs = outputs;
    } else if (name == "--jobs") {
      options.Jobs = ParseJobs(value());
    } else if (name == "--shard") {
      options.Shard = ParseShard(value());
    } else if (name == "--summary") {
      options.Summary = flag();
    } else if (name == "--help" || name == "-h") {
      options.Help = flag();
    } else if (name == "--version") {
      options.Version = flag();
    } else {
      throw std::invalid_argument("unknown option '" + arguments[i] + "' (see --help)");
    }
  }
  if (options.ListParameters && arguments.size() > 1)
    throw std::invalid_argument("--list-parameters stands alone: it runs nothing");
  if (options.ReplayPath && options.DecimalSeparator)
    throw std::invalid_argument(
        "--replay uses the saved state's decimal separator: --decimal-separator cannot be given "
        "with it");
  if (options.ReplayPath && IsSweep(options))
    throw std::invalid_argument("--replay runs one state again: it cannot be part of a sweep");
  return options;
}

std::string BatchUsage() {
  return R"(Usage: necksim [OPTION]...
Without options, opens the simulator's window. With options, runs without a window: the board
starts with its defaults, the options are applied in the order given, then the outputs are written.

  --set C,R=TEXT        type TEXT into board cell column C (1-4), row R (0-11)
                          necksim --set 3,7=5000 --press heterogeneity --press curve --press execute --summary
  --set NAME=TEXT       type TEXT into the value cell called NAME (see --list-parameters)
                          necksim --set LoadingRate=0.5 --press heterogeneity --press curve --press execute --summary
  --list-parameters[=F] list the 24 value cells: name, cell, caption, unit, default, range,
                        meaning; F is text (the default) or json; stands alone
                          necksim --list-parameters=json
  --load FILE           load a run file (necksim-run/1) or the board and mode of a saved state
                        (necksim-state/1): all cells back to their defaults, the file's cells
                        typed in, its mode selected; runs nothing
                          necksim --load run.json --press heterogeneity --press curve --press execute --summary
  --replay STATE        perform a saved state's actions again (every cell typed, mode selected,
                        file loaded, row moved and button pressed, in order, an interrupted press
                        ending at the same cycle), with the state's decimal separator; the state
                        it ends in equals the saved one but for necksim_version, created and
                        command_line. Comes before any --set, --mode, --load or --press, which
                        then go on from the replayed state; not with --decimal-separator
                          necksim --replay colleague.json --json again.json --summary
  --save-run FILE       after everything else, write the 24 value cells and the mode as a run file
                          necksim --mode rate --set RepeatCount=3 --save-run run.json
  --mode M              select the mode: none (-1), rate (0), temperature (1), mea (2)
                          necksim --mode rate --set 1,5=3 --press profile --press curve --press execute --json rate.json
  --press CMD           press a button: heterogeneity (or profile), curve, execute
                          necksim --press heterogeneity --json -
  --json FILE           write the whole state as necksim-state/1 JSON (- for standard output,
                        and then --summary goes to standard error)
                          necksim --press curve --json curve.json
  --csv DIR             write DIR/Chart1.csv .. DIR/Chart4.csv (header series,x,y) and
                        DIR/series.csv, what each series shows with the units of x and y;
                        stress_strain.csv (MPa against the elongation) and, in the rate mode,
                        rate_sensitivity.csv (lg stress against lg rate, m)
                          necksim --press heterogeneity --press curve --csv out
  --png DIR             render window.png, Chart1.png .. Chart4.png, Image1.png, Image2.png
                          necksim --press heterogeneity --png out
  --decimal-separator C the locale's decimal separator, '.' or ',' (applies from the start)
                          necksim --decimal-separator , --set 1,3=0,5 --press heterogeneity --press curve --press execute --summary
  --sweep NAME=VALUES   a parameter study: run the other options once per grid point (repeatable;
                        the grid is every combination, the last --sweep fastest). NAME is a value
                        cell's name or address C,R; VALUES a list 'a;b;c' (typed as given), a range
                        'from:to:count' or a log range 'from:to:count:log'. The point's values are
                        typed just before the first --press; needs --press execute and --results
                          necksim --sweep 'Heterogeneity=20;46' --sweep 'LoadingRate=0.5:1.5:3' --press heterogeneity --press curve --press execute --results table.csv
  --results FILE        the sweep's table: FILE.csv (RFC 4180) or FILE.jsonl (JSON Lines), one row
                        per repeat of each point's last Execute press, in grid order
                          necksim --mode rate --set RepeatCount=2 --sweep 'Heterogeneity=0:60:4' --press profile --press curve --press execute --results table.jsonl
  --jobs N              run N points at a time (default: the processors this process may use)
                          necksim --jobs 2 --sweep 'LoadingRate=0.5;1.1' --press profile --press curve --press execute --results table.csv
  --shard I/K           run only the grid points whose index is I modulo K (0 <= I < K), for job
                        arrays; join the tables with --merge-results
                          necksim --shard 1/4 --sweep 'Heterogeneity=0:70:8' --press profile --press curve --press execute --results part-1.csv
  --point-dir DIR       also write each point's whole state as DIR/point-0000123.json
                          necksim --sweep 'Heterogeneity=20;46' --press profile --press curve --press execute --results table.csv --point-dir points
  --point-outputs LIST  what --point-dir writes: json, csv (the charts under DIR/point-0000123/) or
                        json,csv
                          necksim --sweep 'Heterogeneity=20;46' --press profile --press curve --press execute --results table.csv --point-dir points --point-outputs json,csv
  --merge-results OUT FILE...
                        join the shard tables FILE... of one sweep into OUT in grid order;
                        refuses other sweeps' tables, a point found twice and a missing point;
                        stands alone
                          necksim --merge-results table.csv part-0.csv part-1.csv
  --summary             print a short summary of what was computed
                          necksim --press heterogeneity --press curve --press execute --summary
  --help                show this text
  --version             show the version

Every output path is checked before anything runs. Each file is written to a temporary
.NAME.necksim-XXXXXX.tmp beside it and renamed over it only when complete, so a failed or
interrupted write leaves the previous file as it was (a replaced file keeps its permissions; a
symlink is followed; devices and pipes are written directly). The files of --csv and --png are
put in place all together or not at all. A press that ends with an error, and each output that
cannot be written, print one line on standard error. Ctrl+C (SIGINT) ends the running press at
the end of its cycle and still writes the outputs of what ran (a Ctrl+C while they are written
abandons them, keeping the previous files); SIGTERM removes the temporaries and ends at once.

Exit status:
  0    every pressed command ended normally and every output was written
  1    a pressed command ended with an error (the outputs are still written; in a sweep:
       a point did, its message in the table's Error column)
  2    usage error, or an output path that cannot be written: nothing is run
  3    an output (standard output included) could not be written
  130  interrupted by SIGINT (in a sweep the first one lets the running points finish, a
       second ends them; the table keeps the finished rows and ends with an "incomplete" line)
)";
}

}  // namespace necksim
