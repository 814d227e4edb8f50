// SPDX-License-Identifier: GPL-3.0-or-later
#include "PyBoards.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "PyProgram.h"
#include "PySignalWatch.h"
#include "display/BoardCells.h"
#include "display/ChartSeries.h"
#include "simulation/NeckRateReach.h"
#include "study/OrderedPool.h"
#include "study/PointScript.h"

namespace necksim::python {

namespace py = pybind11;

namespace {
using TCellTexts = std::vector<std::pair<std::pair<int, int>, std::string>>;

// What a calibration reads of a board's run, all of its last press.
struct TBoardRun {
  // Unset when no press was made or the last one recorded no error. An error doesn't empty the
  // other fields: each is filled from whatever the press left behind.
  std::optional<std::string> Error;
  // The load curve of the first repeat: x the elongation with its first 1 % stretched thirty
  // times, minus 0.01; y the load in kG.
  std::vector<double> LoadX, LoadY;
  // Unset when the last press left no run record, or one without repeats.
  std::optional<double> Elongation;  // the first repeat's
  // Already the finished text, so the calling thread has only to turn it into a Python string.
  std::optional<std::string> NeckRateWarning;
};

// A board's own cells and their texts, typed where a study point's values are.
struct TBoardCells {
  // Runs parallel to Texts: Cells[i] is the cell that gets Texts[i]. The pointers are borrowed
  // from FindBoardCell.
  std::vector<const TBoardCell*> Cells;
  std::vector<std::string> Texts;
};

// Resolves one board's addresses before any thread starts, keeping the caller's order. An address
// given twice stays in the list twice.
TBoardCells BoardCellsOf(const TCellTexts& edits) {
  TBoardCells board;
  for (const auto& [address, text] : edits) {
    // The range comes first, so an address off the board gets the range message, and one on the
    // board that holds no value gets the message below.
    CheckCell(address.first, address.second);
    const TBoardCell* cell = FindBoardCell(TCellAddress{address.first, address.second});
    if (!cell)
      throw py::value_error("cell (" + std::to_string(address.first) + ", " +
                            std::to_string(address.second) + ") is not one of the " +
                            std::to_string(BoardCells.size()) + " value cells");
    board.Cells.push_back(cell);
    board.Texts.push_back(text);
  }
  return board;
}

// Copies what Python will be given out of a finished program, so that the program itself need not
// be kept. It runs on a worker thread without the interpreter lock and therefore builds C++ values
// only.
TBoardRun RunOf(const TProgram& program) {
  TBoardRun run;
  if (!program.Presses.empty()) {
    const TPressRecord& press = program.Presses.back();
    run.Error = press.Error;
    // A run record may hold no repeats, and front() of an empty list would be undefined.
    if (press.Run && !press.Run->Repeats.empty())
      run.Elongation = press.Run->Repeats.front().Elongation;
    if (press.Run && press.Run->NeckRateWarning)
      run.NeckRateWarning = NeckRateWarningText(*press.Run->NeckRateWarning);
  }
  // Charts count from 0, so index 2 is Chart3. The curve is read whether or not a press was made
  // or failed; a series without points gives two empty vectors.
  const TSeries& load = program.Charts[2].Series(Chart3Series::LoadCurve(1));  // Chart3
  run.LoadX.reserve(static_cast<std::size_t>(load.Size()));
  run.LoadY.reserve(static_cast<std::size_t>(load.Size()));
  load.ForEachPoint([&](TPoint point) {
    run.LoadX.push_back(point.X);
    run.LoadY.push_back(point.Y);
  });
  return run;
}

// Copies the values into a new numpy array that owns its memory. The interpreter lock must be
// held, and an empty vector gives an array of length 0.
py::array_t<double> Array(const std::vector<double>& values) {
  py::array_t<double> array(static_cast<py::ssize_t>(values.size()));
  std::copy(values.begin(), values.end(), array.mutable_data());
  return array;
}

// Only an unset text becomes None; one that is set but empty stays an empty Python string.
py::object Optional(const std::optional<std::string>& text) {
  return text ? py::object(py::str(*text)) : py::object(py::none());
}

// Checks and converts all input, builds one script shared by all boards, then lets the pool run it
// once per board. A worker stores its result in runs[k], and the hand-over function passes that to
// `take`. Errors raised on the way are held back until the pool has returned and the interpreter
// lock is held again.
void RunBoards(const std::string& separator, const TCellTexts& base, std::optional<int> mode,
               const std::vector<int>& presses, const std::vector<TCellTexts>& boards, int jobs,
               const py::object& take) {
  if (jobs < 1) throw py::value_error("jobs must be at least 1, not " + std::to_string(jobs));
  TPointScript script;
  script.Separator = CheckedSeparator(separator);
  for (const auto& [cell, text] : base) {
    CheckCell(cell.first, cell.second);
    script.Actions.emplace_back(TTypeCell{cell.first, cell.second, text});
  }
  // Marks the place in the script where a board's own texts go: after the base cells, before the
  // mode and the presses. With two base cells, a mode and one press, the actions are cells 0 and
  // 1, mode 2 and press 3, and ValuesAt is 2.
  script.ValuesAt = script.Actions.size();
  if (mode) script.Actions.emplace_back(TSelectMode{CheckedMode(*mode)});
  for (int command : presses)
    script.Actions.emplace_back(TPressCommand{CheckedCommand(command), std::nullopt});
  // Filled completely before the pool starts and only read afterwards, so the workers share it
  // without a lock. A bad address in the last board is thus reported before the first board runs.
  std::vector<TBoardCells> cells;
  cells.reserve(boards.size());
  for (const TCellTexts& board : boards) cells.push_back(BoardCellsOf(board));

  // Written by the worker that runs board k, read by the calling thread once the pool hands k
  // over (the pool's lock orders the two).
  std::vector<TBoardRun> runs(boards.size());
  // Keeps a worker's exception until the pool has returned, instead of throwing it through the
  // hand-over function.
  std::exception_ptr fatal;
  TSignalWatch watch;
  TPoolResult result;
  {
    // Held off for the whole pool run; the hand-over takes the lock back for each `take`. The
    // enclosing block ends before the throws below, which need the lock again.
    py::gil_scoped_release release;
    result = RunOrderedPool(
        static_cast<std::int64_t>(boards.size()), jobs,
        [&](std::int64_t k, const std::atomic<bool>& stop) {
          const TBoardCells& board = cells[static_cast<std::size_t>(k)];
          TScriptRun run = RunPointScript(script, board.Cells, board.Texts, stop);
          TPointOutcome outcome;
          outcome.Interrupted = run.Interrupted;
          // An interrupted board leaves runs[k] empty. That is never read, since the hand-over
          // returns on Interrupted before it gets there.
          if (!run.Interrupted) runs[static_cast<std::size_t>(k)] = RunOf(*run.Program);
          return outcome;
        },
        [&](std::int64_t k, TPointOutcome&& outcome) {
          if (outcome.Fatal) fatal = outcome.Fatal;
          // Returning false ends the hand-over. With Raised set a Python error is already pending,
          // and `take` must not be called on top of it.
          if (outcome.Fatal || outcome.Interrupted || watch.Raised) return false;
          // Moved out so that the curves of a board are freed once `take` has returned, rather
          // than piling up until the last board.
          TBoardRun run = std::move(runs[static_cast<std::size_t>(k)]);
          // Declared outside the try block, so the lock is still held while the handler restores
          // the error and the caught exception is destroyed.
          py::gil_scoped_acquire acquire;
          try {
            take(k, Optional(run.Error), Array(run.LoadX), Array(run.LoadY),
                 run.Elongation ? py::object(py::float_(*run.Elongation)) : py::object(py::none()),
                 Optional(run.NeckRateWarning));
          } catch (py::error_already_set& error) {
            // Makes the error this thread's pending Python error again, where it outlasts the
            // release of the lock until the throw after the pool picks it up.
            error.restore();
            watch.Raised = true;
            return false;
          }
          return true;
        },
        watch);
  }
  // Comes before the fatal exception: a pending Python error has to be raised, not left set behind
  // another exception.
  if (watch.Raised) throw py::error_already_set();
  if (fatal) std::rethrow_exception(fatal);
  // Reached without an error, so each board must have been handed over; a smaller count would
  // otherwise pass for a complete run.
  if (result.Taken != static_cast<std::int64_t>(boards.size()))
    throw std::logic_error("a run of boards ended with boards left");
}
}  // namespace

// The stl.h converters copy the nested lists and tuples into C++ vectors and turn a `mode` of None
// into an empty optional, so the workers touch no Python object. `take` alone stays one.
void AddBoardFunctions(py::module_& module) {
  module.def("run_boards", &RunBoards, py::arg("separator"), py::arg("base"), py::arg("mode"),
             py::arg("presses"), py::arg("boards"), py::arg("jobs"), py::arg("take"),
             "Runs each board of `boards` ([((column, row), text)] of value cells) in a fresh "
             "program on `jobs` threads (the interpreter lock released): the `base` cells "
             "typed, the board's, the mode of selector index `mode` (None: the program's own) "
             "selected, the commands `presses` pressed. Calls take(k, error, x, y, elongation, "
             "warning) for board k in order, from the calling thread, with its last press's "
             "error text or None, the load curve of its first repeat (Chart3's series 1, "
             "LoadCurve1) as two "
             "float64 arrays, the first repeat's elongation or None and the neck-rate warning "
             "or None. Ctrl+C or an exception from `take` ends the running presses at the end "
             "of their cycle, starts no new board and is raised once the threads have ended.");
}

}  // namespace necksim::python
