// SPDX-License-Identifier: GPL-3.0-or-later
#include "PyProgram.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <stdexcept>

#include "PythonHost.h"
#include "ResultData.h"
#include "Version.h"
#include "display/Board.h"
#include "io/AtomicFile.h"
#include "io/ParameterFile.h"
#include "io/ResultsTable.h"
#include "io/RunFileWriter.h"
#include "io/StateWriter.h"
#include "platform/CommandError.h"
#include "simulation/Actions.h"
#include "simulation/Commands.h"
#include "simulation/CurveRateSensitivity.h"
#include "simulation/NeckRateReach.h"
#include "study/GridDesign.h"
#include "study/ScriptHash.h"

namespace necksim::python {

namespace {
// Finds a chart by its index from 0; a negative index is refused, not counted from the end as
// Python lists do. The reference points into the program, so it may be used only while the program
// is locked.
const TChart& ChartAt(const TProgram& program, int chart) {
  if (chart < 0 || chart >= static_cast<int>(program.Charts.size()))
    throw py::index_error("chart " + std::to_string(chart) + " is outside 0 to 3");
  return program.Charts[static_cast<std::size_t>(chart)];
}

// Serialises the record to JSON text, or gives None where a press left no run. Needs the
// interpreter lock for the string it makes.
py::object RunJson(const std::optional<TRunRecord>& run) {
  if (!run) return py::none();
  std::ostringstream text;
  WriteRunJson(*run, text);
  return py::str(text.str());
}

py::object Optional(const std::optional<std::string>& text) {
  if (!text) return py::none();
  return py::str(*text);
}
}  // namespace

// Needs no program, so callers check before they wait for a program's lock, and RunBoards checks
// before it starts a thread.
void CheckCell(int column, int row) {
  if (!TBoard::IsCell(column, row))
    throw py::value_error("cell (" + std::to_string(column) + ", " + std::to_string(row) +
                          ") is outside columns 0 to " + std::to_string(BoardColumns - 1) +
                          " and rows 0 to " + std::to_string(BoardRows - 1));
}

TMode CheckedMode(int index) {
  const std::optional<TMode> mode = ModeFromIndex(index);
  if (!mode) throw py::value_error("mode index " + std::to_string(index) + " is outside -1 to 2");
  return *mode;
}

TCommand CheckedCommand(int index) {
  // The cast below would accept any integer, so the range is settled first. Execute serves as the
  // upper bound, which holds as long as it stays the last command.
  if (index < 0 || index > static_cast<int>(TCommand::Execute))
    throw py::value_error("command " + std::to_string(index) + " is outside 0 to 2");
  return static_cast<TCommand>(index);
}

char CheckedSeparator(const std::string& separator) {
  // Compares the whole string, so an empty or longer text is refused and separator[0] is sure to
  // exist.
  if (separator != "." && separator != ",")
    throw py::value_error("decimal_separator must be '.' or ',', not '" + separator + "'");
  return separator[0];
}

// The separator is checked in the initialiser list, so a bad one throws before a program is made.
TPyProgram::TPyProgram(const std::string& decimalSeparator)
    : DecimalSeparator(CheckedSeparator(decimalSeparator)) {
  // As a batch run starts: the separator first, then the first activation writes the defaults.
  Program = MakePointProgram(DecimalSeparator);
  // The script has to carry the same separator as the program, because SweepId computes the study
  // id from the script alone.
  Script.Separator = DecimalSeparator;
}

// The common path of SetCell, Load and SetMode: it locks the program, applies the action and then
// records it. An action that throws while being applied is not recorded. Press has its own path,
// as it also releases the interpreter lock and returns a result.
void TPyProgram::Apply(TProgramAction action) {
  WithProgram([&](TProgram& program) {
    TPointHost host(StopFlag);
    ApplyAction(program, action, host);
    // Moved only now, since ApplyAction above still reads it.
    Script.Actions.push_back(std::move(action));
    return 0;
  });
}

void TPyProgram::SetCell(int column, int row, std::string text) {
  CheckCell(column, row);
  Apply(TTypeCell{column, row, std::move(text)});
}

std::string TPyProgram::Cell(int column, int row) {
  CheckCell(column, row);
  return WithProgram([&](TProgram& program) { return program.Board.Cell(column, row); });
}

// Gives a list of rows, so Python reads board[row][column], the reverse of the (column, row) order
// that Cell and SetCell take.
py::list TPyProgram::Board() {
  return WithProgram([&](TProgram& program) {
    py::list rows;
    for (int row = 0; row < BoardRows; ++row) {
      py::list cells;
      for (int column = 0; column < BoardColumns; ++column)
        cells.append(py::str(program.Board.Cell(column, row)));
      rows.append(cells);
    }
    return rows;
  });
}

// Reads the file first, with neither the program nor the interpreter locked, so a slow disk holds
// up no other thread. Only a file that was read completely reaches Apply, which is why a bad one
// changes nothing.
void TPyProgram::Load(const std::string& path) {
  // Shared and const because the action, with the file in it, is kept in the script after it has
  // been applied.
  std::shared_ptr<const TParameterFile> file;
  try {
    py::gil_scoped_release release;
    file = std::make_shared<const TParameterFile>(ReadParameterFile(path));
  } catch (const TFileError& error) {
    throw py::value_error(error.what());
  }
  Apply(TLoadFile{path, std::move(file)});
}

int TPyProgram::Mode() {
  return WithProgram([](TProgram& program) { return static_cast<int>(program.Mode); });
}

void TPyProgram::SetMode(int index) {
  Apply(TSelectMode{CheckedMode(index)});
}

// Runs one command with the program locked throughout but the interpreter lock released during the
// run. Taking the interpreter lock back while holding the program can't deadlock, because
// WithProgram gives it up before it waits for a program.
py::tuple TPyProgram::Press(int index) {
  const TCommand command = CheckedCommand(index);
  return WithProgram([&](TProgram& program) {
    // Cleared only once the program is locked. Cleared earlier, it would cancel a stop meant for a
    // press still running in another thread.
    StopFlag = false;
    // Lives outside the release block, so that RestoreError is called with the interpreter lock
    // held.
    TPythonHost host(StopFlag);
    {
      py::gil_scoped_release release;
      ApplyAction(program, TPressCommand{command, std::nullopt}, host);
    }
    // Recorded before a pending Python error is raised, so an interrupted press still counts in
    // the script and in the id that SweepId makes.
    Script.Actions.emplace_back(TPressCommand{command, std::nullopt});
    if (host.RestoreError()) throw py::error_already_set();
    // Relies on ApplyAction having added a record for this press, also when the command failed;
    // back() of an empty list would be undefined.
    const TPressRecord& press = program.Presses.back();
    return py::make_tuple(Optional(press.Error), RunJson(press.Run));
  });
}

std::size_t TPyProgram::PressCount() {
  return WithProgram([](TProgram& program) { return program.Presses.size(); });
}

namespace {
// Refuses an index at or past the count, so with no presses made even index 0 fails. The reference
// is good only while the program is locked.
const TPressRecord& PressAt(const TProgram& program, std::size_t index) {
  if (index >= program.Presses.size())
    throw py::index_error("press " + std::to_string(index) + " of " +
                          std::to_string(program.Presses.size()));
  return program.Presses[index];
}
}  // namespace

py::tuple TPyProgram::PressRecord(std::size_t index) {
  return WithProgram([&](TProgram& program) {
    const TPressRecord& press = PressAt(program, index);
    py::object cell = py::none();
    // Column first, the order in which SetCell and Cell take an address.
    if (press.ErrorCell) cell = py::make_tuple(press.ErrorCell->Column, press.ErrorCell->Row);
    return py::make_tuple(py::str(std::string(CommandName(press.Command))), Optional(press.Error),
                          RunJson(press.Run), cell);
  });
}

py::object TPyProgram::NeckRateWarning(std::size_t index) {
  // The return type is spelled out because the two returns differ, py::none and py::str, and could
  // not be deduced as one.
  return WithProgram([&](TProgram& program) -> py::object {
    const std::optional<TRunRecord>& run = PressAt(program, index).Run;
    if (!run || !run->NeckRateWarning) return py::none();
    return py::str(NeckRateWarningText(*run->NeckRateWarning));
  });
}

py::dict TPyProgram::CurveRateSensitivity() {
  return WithProgram([](TProgram& program) {
    TCurveRateSensitivity m;
    try {
      // Qualified because the method of the same name would otherwise hide the core's function.
      m = necksim::CurveRateSensitivity(program);
    } catch (const TCommandError& error) {
      throw py::value_error(error.what());
    }
    py::dict result;
    result["LoadingRate"] = m.LoadingRate;
    result["RateMultiplier"] = m.RateMultiplier;
    result["TemperatureFactor"] = m.TemperatureFactor;
    result["SteadyStrain"] = m.SteadyStrain;
    result["ChangedSteadyStrain"] = m.ChangedSteadyStrain;
    // The one key that differs from its field's name: RateSensitivity is handed over as "m".
    result["m"] = m.RateSensitivity;
    return result;
  });
}

py::dict TPyProgram::Profile() {
  return WithProgram([](TProgram& program) {
    const TSpecimenProfile& profile = program.Profile;
    // Always MaxSections long, whatever SectionCount is, so a caller who wants the sections in use
    // has to cut it.
    py::array_t<std::int32_t> deviation(MaxSections);
    auto out = deviation.mutable_unchecked<1>();
    // The core counts sections from 1 and numpy from 0: section 1 goes to element 0, section
    // MaxSections to the last one. The accessor checks no bounds, so the loop must match the
    // array's length.
    for (int k = 1; k <= MaxSections; ++k) out(k - 1) = profile.Deviation[k];
    py::dict result;
    result["SectionCount"] = profile.SectionCount;
    result["MinDiameter"] = profile.MinDiameter;
    result["Heterogeneity"] = profile.Heterogeneity;
    result["ThickestSection"] = profile.ThickestSection;
    result["ThinnestSection"] = profile.ThinnestSection;
    result["Deviation"] = deviation;
    return result;
  });
}

// Copies the whole table, MaxCurveLength values, shifted from the core's count from 1 to numpy's
// from 0. CurveLength is asked for separately and doesn't shorten the array.
py::array_t<double> TPyProgram::RelaxationTable() {
  return WithProgram([](TProgram& program) {
    py::array_t<double> table(MaxCurveLength);
    auto out = table.mutable_unchecked<1>();
    for (int k = 1; k <= MaxCurveLength; ++k) out(k - 1) = program.Curve.RelaxationTable[k];
    return table;
  });
}

int TPyProgram::CurveLength() {
  return WithProgram([](TProgram& program) { return program.Curve.CurveLength; });
}

int TPyProgram::SeriesCount(int chart) {
  return WithProgram([&](TProgram& program) { return ChartAt(program, chart).SeriesCount(); });
}

// Copies a series into two new arrays, which later presses don't alter.
py::tuple TPyProgram::Series(int chart, int index) {
  return WithProgram([&](TProgram& program) {
    const TChart& target = ChartAt(program, chart);
    if (index < 0 || index >= target.SeriesCount())
      throw py::index_error(std::string(target.Style().Name) + " has no series " +
                            std::to_string(index) + " (0 to " +
                            std::to_string(target.SeriesCount() - 1) + ")");
    const TSeries& series = target.Series(index);
    py::array_t<double> x(static_cast<py::ssize_t>(series.Size()));
    py::array_t<double> y(static_cast<py::ssize_t>(series.Size()));
    // Raw pointers without bounds checks: ForEachPoint must visit exactly the Size() points the
    // arrays were made for.
    double* xs = x.mutable_data();
    double* ys = y.mutable_data();
    py::ssize_t at = 0;
    series.ForEachPoint([&](TPoint point) {
      xs[at] = point.X;
      ys[at] = point.Y;
      ++at;
    });
    return py::make_tuple(x, y);
  });
}

py::tuple TPyProgram::Labels() {
  return WithProgram([](TProgram& program) {
    py::tuple labels(TLabels::Count);
    for (std::size_t i = 0; i < TLabels::Count; ++i) labels[i] = py::str(program.Labels[i]);
    return labels;
  });
}

// Lists the drawing operations of Image2 in their stored order, each as a dict of its position and
// text.
py::list TPyProgram::NoticeBoard() {
  return WithProgram([](TProgram& program) {
    py::list texts;
    for (const TDrawOp& op : program.Image2.Operations()) {
      py::dict text;
      text["x"] = op.X;
      text["y"] = op.Y;
      text["text"] = py::str(op.Text);
      texts.append(text);
    }
    return texts;
  });
}

// The program itself isn't used, but its lock also guards Script, which another thread could be
// extending. The work is done on a copy, so ValuesAt of the kept script stays as it was.
std::string TPyProgram::SweepId() {
  return WithProgram([&](TProgram&) {
    // The values of no parameter are typed before the first press, as the batch options say.
    TPointScript script = Script;
    // Stands when no press was made. Otherwise the loop moves it to the first press: for cell,
    // mode, press, cell it ends at 2, and without the press it would be the number of actions.
    script.ValuesAt = script.Actions.size();
    for (std::size_t i = 0; i < script.Actions.size(); ++i)
      if (PressedCommand(script.Actions[i])) {
        script.ValuesAt = i;
        break;
      }
    // An empty design, as the script alone describes a single program and nothing is swept.
    return MakeStudyId(TGridDesign(), script, NECKSIM_VERSION);
  });
}

py::list TPyProgram::ResultRows(std::int64_t point,
                                const std::vector<std::pair<std::string, std::string>>& swept,
                                const std::string& sweepId, std::int64_t points) {
  return WithProgram([&](TProgram& program) {
    py::list rows;
    // Qualified because this method hides the core's function of the same name.
    for (const TResultRow& row : necksim::ResultRows(program, point, swept, {sweepId, points})) {
      py::list values;
      for (const TResultValue& value : row) {
        // Turns whichever type the value holds into its Python counterpart; a value that is none
        // of the three becomes None.
        if (const auto* integer = std::get_if<std::int64_t>(&value))
          values.append(py::int_(*integer));
        else if (const auto* real = std::get_if<double>(&value))
          values.append(py::float_(*real));
        else if (const auto* text = std::get_if<std::string>(&value))
          values.append(py::str(*text));
        else
          values.append(py::none());
      }
      rows.append(values);
    }
    return rows;
  });
}

// Builds the same rows as ResultRows but hands them on by column. The column names come from the
// names in `swept` and the program's current mode; the swept texts go into the rows.
py::list TPyProgram::ResultData(std::int64_t point,
                                const std::vector<std::pair<std::string, std::string>>& swept,
                                const std::string& sweepId, std::int64_t points) {
  return WithProgram([&](TProgram& program) {
    std::vector<std::string> names;
    for (const auto& [name, text] : swept) names.push_back(name);
    const std::vector<TResultRow> rows =
        necksim::ResultRows(program, point, swept, {sweepId, points});
    // Points into `rows`, which must therefore stay unchanged until the data has been built.
    std::vector<const TResultRow*> pointers;
    for (const TResultRow& row : rows) pointers.push_back(&row);
    // Qualified to reach the free function that this method hides.
    return python::ResultData(ResultColumns(names, program.Mode), pointers);
  });
}

std::string TPyProgram::StateJson(const std::optional<std::vector<std::string>>& calls) {
  return WithProgram([&](TProgram& program) {
    // Writing the text needs no Python object, so other Python threads can run meanwhile; the
    // program stays locked, which keeps the state consistent.
    py::gil_scoped_release release;
    std::ostringstream text;
    WriteStateJson(program, text, {CreatedNow(), calls});
    return std::move(text).str();
  });
}

// Shared by Save and SaveRun. `write` is called without the interpreter lock and so must not touch
// Python objects; the program is locked, so it cannot change halfway through the file.
template <typename Write>
void TPyProgram::WriteFile(const std::string& path, Write&& write) {
  WithProgram([&](TProgram& program) {
    int error = 0;
    {
      py::gil_scoped_release release;
      error = WriteOutputFile(path, [&](std::ostream& out) { write(program, out); });
    }
    if (error != 0) {
      // Set only after the interpreter lock is back, since taking that lock could overwrite errno,
      // from which the next call builds the OSError.
      errno = error;
      PyErr_SetFromErrnoWithFilename(PyExc_OSError, path.c_str());
      throw py::error_already_set();
    }
    return 0;
  });
}

void TPyProgram::Save(const std::string& path,
                      const std::optional<std::vector<std::string>>& calls) {
  WriteFile(path, [&](const TProgram& program, std::ostream& out) {
    WriteStateJson(program, out, {CreatedNow(), calls});
  });
}

// Writes the board and the mode alone; results and charts go only into the state that Save writes.
void TPyProgram::SaveRun(const std::string& path) {
  WriteFile(path, [](const TProgram& program, std::ostream& out) {
    WriteRunFile(program.Board, program.Mode, out);
  });
}

}  // namespace necksim::python
