// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One program of the core as the Python module holds it: the program and the lock that lets one
// thread at a time use it. Every method that touches the program waits for that lock with the
// interpreter lock released (a press holds the program for seconds and takes the interpreter
// lock now and then for its signal checks), and a press runs with the interpreter lock released,
// so Python threads run presses of different programs in parallel.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "simulation/Program.h"
#include "study/Action.h"
#include "study/PointScript.h"

namespace necksim::python {

namespace py = pybind11;

// The module's checks of what Python hands over, each raising ValueError: a board cell (column,
// row), a selector index -1 to 2, a command index 0 to 2 and a decimal separator '.' or ','.
void CheckCell(int column, int row);
TMode CheckedMode(int index);
TCommand CheckedCommand(int index);
char CheckedSeparator(const std::string& separator);

class TPyProgram {
 public:
  explicit TPyProgram(const std::string& decimalSeparator);

  char Separator() const { return DecimalSeparator; }

  void SetCell(int column, int row, std::string text);
  std::string Cell(int column, int row);
  py::list Board();

  // Applies a run file or a saved state's board and mode, as --load does. Raises ValueError
  // naming the file for a bad one (nothing changed then).
  void Load(const std::string& path);

  // The value cells and the mode as a run file, as --save-run writes it (complete or not at
  // all). Raises OSError.
  void SaveRun(const std::string& path);

  int Mode();
  void SetMode(int index);

  // Runs the command; returns (error text or None, the run record's JSON or None). A Python
  // exception raised by a signal handler during the press (KeyboardInterrupt) is raised after
  // the press has been recorded.
  py::tuple Press(int command);
  // From any thread: ends the running press (if any) at the end of its cycle, as Esc does; the
  // request is dropped when the next press starts.
  void RequestStop() { StopFlag = true; }
  std::size_t PressCount();
  // (command name, error text or None, run record JSON or None, (column, row) of the cell whose
  // text failed to convert or None) of press `index`.
  py::tuple PressRecord(std::size_t index);

  // The text of the warning press `index` recorded for a NeckRateLimit the neck cannot reach
  // (simulation/NeckRateReach.h), or None.
  py::object NeckRateWarning(std::size_t index);
  // The relaxation curve's own m between the board's V and RateMultiplier * V
  // (simulation/CurveRateSensitivity.h) as a dict; ValueError when it has none.
  py::dict CurveRateSensitivity();

  py::dict Profile();
  py::array_t<double> RelaxationTable();
  int CurveLength();
  int SeriesCount(int chart);
  py::tuple Series(int chart, int index);
  py::tuple Labels();
  py::list NoticeBoard();

  // The results-table rows of the program's last Execute press as grid point `point` with the
  // swept (name, text) pairs: lists of None, int, float or str in the columns' order.
  py::list ResultRows(std::int64_t point,
                      const std::vector<std::pair<std::string, std::string>>& swept,
                      const std::string& sweepId, std::int64_t points);
  // The same rows as the columns of a data frame (see ResultData), in the columns of the
  // program's mode.
  py::list ResultData(std::int64_t point,
                      const std::vector<std::pair<std::string, std::string>>& swept,
                      const std::string& sweepId, std::int64_t points);

  // The stress–strain curves of the last Execute press (see io/StressStrain.h) as data-frame
  // columns [(name, unit, numpy array)], and the rate-sensitivity table's columns with the
  // fitted m (or None).
  py::list StressStrain();
  py::tuple RateSensitivity();

  // The SweepId the batch interface gives this program's options as a sweep of no parameters.
  std::string SweepId();

  // The JSON state, as the batch interface writes it; `calls` (the Python calls that made the
  // program) is its command_line.
  std::string StateJson(const std::optional<std::vector<std::string>>& calls);
  // Writes the JSON state to `path` through a temporary file beside it, renamed over it once
  // complete: a failed write leaves no truncated state behind. Raises OSError.
  void Save(const std::string& path, const std::optional<std::vector<std::string>>& calls);

 private:
  // Writes what `write` puts into a stream to `path` atomically, as the batch interface writes its
  // files (see io/AtomicFile.h).
  template <typename Write>
  void WriteFile(const std::string& path, Write&& write);

  // Calls `use` with the program locked; waits for the lock with the interpreter lock released.
  template <typename Use>
  auto WithProgram(Use&& use) {
    std::unique_lock<std::mutex> lock(Mutex, std::try_to_lock);
    if (!lock.owns_lock()) {
      py::gil_scoped_release release;
      lock.lock();
    }
    return use(*Program);
  }

  // Applies one action to the program (locked) and keeps it in the script.
  void Apply(TProgramAction action);

  std::unique_ptr<TProgram> Program;
  // Everything applied so far, as the batch options would have said it: the study id of the
  // program's results table is that of the same options given to the batch interface.
  TPointScript Script;
  std::mutex Mutex;
  std::atomic<bool> StopFlag = false;
  char DecimalSeparator;
};

}  // namespace necksim::python
