// SPDX-License-Identifier: GPL-3.0-or-later
#include "PySweep.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "PyProgram.h"
#include "PySignalWatch.h"
#include "Version.h"
#include "study/CrossedDesign.h"
#include "study/GridDesign.h"
#include "study/ScriptHash.h"
#include "study/Specimens.h"
#include "study/VariedOption.h"

namespace necksim::python {

namespace {
std::shared_ptr<const TDesign> MakeGrid(
    const std::vector<std::pair<std::string, std::vector<std::string>>>& axes) {
  std::vector<TGridAxis> grid;
  for (const auto& [name, texts] : axes) {
    // An unknown name gives a null pointer, which must be tested before the cell is used for the
    // axis.
    const TBoardCell* cell = FindBoardCell(name);
    if (!cell)
      throw py::value_error("'" + name + "' is not one of the " +
                            std::to_string(BoardCells.size()) + " value cells");
    if (texts.empty()) throw py::value_error("the values of " + name + " are empty");
    grid.emplace_back(*cell, texts);
  }
  try {
    return std::make_shared<const TGridDesign>(std::move(grid));
  } catch (const std::invalid_argument& error) {
    // The grid's own words, without the batch option they name there.
    std::string text = error.what();
    // The search from position 0 matches at the start only, and 9 is the length of "--sweep: ".
    if (text.rfind("--sweep: ", 0) == 0) text.erase(0, 9);
    throw py::value_error(text);
  }
}

}  // namespace

TPySweep::TPySweep(const std::string& separator,
                   const std::vector<std::pair<std::pair<int, int>, std::string>>& base,
                   std::optional<int> mode,
                   const std::vector<std::pair<std::string, std::vector<std::string>>>& axes,
                   const std::vector<int>& presses, const std::optional<std::string>& design,
                   const std::vector<std::string>& vary, std::uint64_t seed, bool scramble,
                   std::optional<std::int64_t> replicates)
    : Replicates(replicates.value_or(0)) {
  try {
    if (!design) {
      Design = MakeGrid(axes);
    } else {
      auto sample = std::make_shared<const TSampleDesign>(
          MakeSampleDesign(*design, vary, seed, scramble, CheckedSeparator(separator)));
      // Without axes the sample is the whole design; with them it is crossed with the grid. The
      // explicit conversion is needed because the two pointer types have no common one.
      Design = axes.empty() ? std::shared_ptr<const TDesign>(sample)
                            : std::make_shared<const TCrossedDesign>(MakeGrid(axes), sample);
    }
    // An absent value means no replicates, but a given 0 is refused, although Replicates is 0 in
    // both cases.
    if (replicates && (*replicates < 1 || *replicates > MaxReplicates))
      throw std::invalid_argument("replicates must be 1 to " + std::to_string(MaxReplicates) +
                                  ", not " + std::to_string(*replicates));
  } catch (const std::invalid_argument& error) {
    throw py::value_error(error.what());
  }
  Script.Separator = CheckedSeparator(separator);
  // The order of the actions matters: base texts, then the mode, then the presses. ValuesAt is
  // taken between the last two, so with 3 base cells and a mode it is 4, the index of the first
  // press.
  for (const auto& [cell, text] : base) {
    CheckCell(cell.first, cell.second);
    Script.Actions.emplace_back(TTypeCell{cell.first, cell.second, text});
  }
  if (mode) Script.Actions.emplace_back(TSelectMode{CheckedMode(*mode)});
  Script.ValuesAt = Script.Actions.size();
  for (int command : presses)
    Script.Actions.emplace_back(TPressCommand{CheckedCommand(command), std::nullopt});
  // The id is made from the design and the script, so it must wait until all actions are in place.
  Id = MakeStudyId(*Design, Script, NECKSIM_VERSION);
  if (Replicates > 0) {
    try {
      // Only a possible exception matters here: a script that cannot be turned into a specimen's
      // fails now as a ValueError, not later on a worker thread.
      SpecimenScript(Script, 1);
      // Dividing avoids the overflow of points times replicates and decides the same. If the limit
      // were 10, 3 replicates would allow 10 / 3 = 3 points, since 4 would make 12 runs.
      if (Design->PointCount() > MaxStudyPoints / Replicates)
        throw std::invalid_argument("replicates: more than " + std::to_string(MaxStudyPoints) +
                                    " runs");
    } catch (const std::invalid_argument& error) {
      throw py::value_error(error.what());
    }
    Id = ReplicatedStudyId(Id, Replicates);
  }
}

std::vector<TResultColumn> TPySweep::Columns() const {
  std::vector<TResultColumn> columns = ResultColumns(Design->Names(), ScriptMode(Script));
  // RunOne adds the specimen to its rows under the same condition; the two must agree, or rows and
  // columns would differ in width.
  return Replicates > 0 ? WithSpecimenColumn(std::move(columns)) : columns;
}

std::vector<std::pair<std::string, std::string>> TPySweep::PointValues(std::int64_t point) const {
  if (point < 0 || point >= Design->PointCount())
    throw py::index_error("point " + std::to_string(point) + " is outside the grid's " +
                          std::to_string(Design->PointCount()));
  return Design->PointValues(point);
}

void TPySweep::CheckRange(std::int64_t first, std::int64_t count) const {
  // The check counts points, not runs. A count of 0 passes for first up to and including the point
  // count.
  if (count < 0 || first < 0 || first > Design->PointCount() - count)
    throw py::value_error("points " + std::to_string(first) + " to " +
                          std::to_string(first + count - 1) + " are outside the grid's " +
                          std::to_string(Design->PointCount()));
}

TPointOutcome TPySweep::RunOne(std::int64_t run, const std::atomic<bool>& stop) const {
  // With 3 replicates, run 7 is point 2 on specimen 2 (7 / 3 and 7 % 3 + 1). Without them the run
  // is the point, and specimen 0 stands for none.
  const std::int64_t point = run / Specimens();
  const std::int64_t specimen = Replicates > 0 ? run % Specimens() + 1 : 0;
  TPointOutcome outcome;
  // Workers call this at the same time on one sweep, so it only reads the members and keeps its
  // results in locals.
  TScriptRun script = RunPointScript(specimen > 0 ? SpecimenScript(Script, specimen) : Script,
                                     Design->Parameters(), Design->PointTexts(point), stop);
  outcome.Failed = script.Failed;
  outcome.Interrupted = script.Interrupted;
  // The program of an interrupted run stopped partway, so no rows are taken from it.
  if (!script.Interrupted) {
    outcome.Rows =
        ResultRows(*script.Program, point, Design->PointValues(point), {Id, Design->PointCount()});
    if (specimen > 0) AddSpecimen(outcome.Rows, specimen);
  }
  return outcome;
}

TPyRowBatch TPySweep::RunBatch(std::int64_t first, std::int64_t count, int jobs) const {
  // This must precede the reserve below, where a negative count would become a huge size.
  CheckRange(first, count);
  if (jobs < 1) throw py::value_error("jobs must be at least 1, not " + std::to_string(jobs));
  TPyRowBatch batch;
  // The batch is numbered in runs: from point 4 with 3 specimens each it starts at run 12.
  batch.First = first * Specimens();
  batch.Runs.reserve(static_cast<std::size_t>(count * Specimens()));
  std::exception_ptr fatal;
  TSignalWatch watch;
  {
    // The scope ends before the errors are raised below, because py::error_already_set takes over
    // the pending Python error and needs the interpreter lock.
    py::gil_scoped_release release;
    RunOrderedPool(
        count * Specimens(), jobs,
        [&](std::int64_t k, const std::atomic<bool>& stop) {
          return RunOne(batch.First + k, stop);
        },
        [&](std::int64_t, TPointOutcome&& outcome) {
          // The exception is kept until the pool has returned, when no worker uses the locals
          // captured here any more.
          if (outcome.Fatal) fatal = outcome.Fatal;
          if (outcome.Fatal || outcome.Interrupted) return false;
          // The pool delivers the outcomes in order, so Runs[i] is run First + i without storing
          // an index.
          batch.Runs.push_back({std::move(outcome.Rows), outcome.Failed});
          return true;
        },
        watch);
  }
  // A stopped pool also leaves the batch short, so the causes are raised before the count is
  // checked; otherwise Ctrl+C would appear as a logic error.
  if (watch.Raised) throw py::error_already_set();
  if (fatal) std::rethrow_exception(fatal);
  if (batch.Count() != count * Specimens())
    throw std::logic_error("a sweep ended with points left");
  return batch;
}

py::list TPySweep::Run(std::int64_t first, std::int64_t count, int jobs) const {
  const TPyRowBatch batch = RunBatch(first, count, jobs);
  // The slice points to the local batch, which lives until the list has been built.
  return SliceData(Columns(), {{&batch, 0, batch.Count()}});
}

}  // namespace necksim::python
