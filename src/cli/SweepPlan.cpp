// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/SweepPlan.h"

#include <sched.h>

#include <stdexcept>

#include "Version.h"
#include "cli/GridOptions.h"
#include "study/CrossedDesign.h"
#include "study/ScriptHash.h"
#include "study/Specimens.h"
#include "study/VariedOption.h"

namespace necksim {

namespace {
// The grid, the sampling design, or the design repeated at every grid point.
std::shared_ptr<const TDesign> StudyDesign(const TBatchOptions& options, char separator) {
  // Options that only a sampling design uses are refused here, so that they are not silently
  // ignored.
  if (!options.Design) {
    if (!options.Varied.empty()) throw std::invalid_argument("--vary goes with --design KIND:N");
    if (options.Seed || options.Scramble)
      throw std::invalid_argument("--seed and --scramble go with --design KIND:N");
    return ParseGridDesign(options.Sweeps, separator);
  }
  // Without --seed the seed is the fixed value 0, not a random one.
  auto sample = std::make_shared<const TSampleDesign>(MakeSampleDesign(
      *options.Design, options.Varied, options.Seed.value_or(0), options.Scramble, separator));
  if (options.Sweeps.empty()) return sample;
  return std::make_shared<const TCrossedDesign>(ParseGridDesign(options.Sweeps, separator), sample);
}
}  // namespace

// The resume identity and the sidecar both take their columns from here, so a column added here
// reaches both.
std::vector<TResultColumn> TSweepPlan::Columns() const {
  std::vector<TResultColumn> columns = ResultColumns(Design->Names(), Mode);
  return Replicates > 0 ? WithSpecimenColumn(std::move(columns)) : columns;
}

// Shard, replicates, format and columns go in besides the study itself, because rows kept from a
// partial file must fit the table this run would write.
TStudyIdentity TSweepPlan::Identity() const {
  return MakeStudyIdentity(*Design, Script, SweepId, NECKSIM_VERSION, Shard, Replicates, Format,
                           Columns());
}

// Works from cheap checks to dearer ones: first the combinations of options, then the results
// format, the design, the order of the script's actions and last the identifier. Each failure
// throws, so a caller gets a complete plan or none.
TSweepPlan MakeSweepPlan(const TBatchOptions& options, char separator, int processors) {
  // --results without --sweep or --design is a study of one point: the single run, as a
  // results table (with --replicates, on K specimens).
  if (options.Sweeps.empty() && !options.Design &&
      (options.Jobs || options.Shard || options.PointDirectory || options.PointOutputs))
    throw std::invalid_argument(
        "--jobs, --shard, --point-dir and --point-outputs go with --sweep or --design");
  // The message names the option that made this a study. Past this check the path can be
  // dereferenced.
  if (!options.ResultsPath)
    throw std::invalid_argument(std::string(!options.Sweeps.empty() ? "--sweep"
                                            : options.Design        ? "--design"
                                                                    : "a study") +
                                " needs --results FILE.csv or FILE.jsonl");
  if (options.JsonPath || options.CsvDirectory || options.PngDirectory)
    throw std::invalid_argument(
        "--json, --csv and --png do not go with --sweep or --results (each point's state: "
        "--point-dir DIR)");
  if (options.Summary)
    throw std::invalid_argument("--summary does not go with --sweep or --results");
  if (options.SaveRunPath)
    throw std::invalid_argument(
        "--save-run does not go with --sweep or --results (each point's state: --point-dir DIR)");
  if (options.PointOutputs && !options.PointDirectory)
    throw std::invalid_argument("--point-outputs goes with --point-dir");

  TSweepPlan plan;
  const std::optional<TResultsFormat> format = ResultsFormatOf(*options.ResultsPath);
  if (!format)
    throw std::invalid_argument("--results '" + *options.ResultsPath +
                                "': the name must end in .csv or .jsonl");
  plan.Format = *format;
  plan.ResultsPath = *options.ResultsPath;

  plan.Design = StudyDesign(options, separator);

  TPointScript& script = plan.Script;
  script.Separator = separator;
  script.Actions = options.Actions;
  // Starting at the number of actions means that no press has been seen, and would place the
  // values after the last action. The loop moves it to the first press: with load, set, press,
  // press it goes from 4 to 2.
  script.ValuesAt = script.Actions.size();
  bool executes = false;
  for (std::size_t i = 0; i < script.Actions.size(); ++i) {
    const TProgramAction& action = script.Actions[i];
    // ValuesAt is below i only once an earlier action was a press, so a load before the first
    // press passes.
    if (std::holds_alternative<TLoadFile>(action) && script.ValuesAt < i)
      throw std::invalid_argument(
          "--load after the first --press would overwrite the swept values");
    if (const std::optional<TCommand> command = PressedCommand(action)) {
      // Only the first press moves the position; later ones find it already changed.
      if (script.ValuesAt == script.Actions.size()) script.ValuesAt = i;
      if (*command == TCommand::Execute) executes = true;
    }
    // A --set after the first press is refused only for a cell that the design varies. Before the
    // press it may name such a cell, since the point's values are typed later and win.
    if (const auto* set = std::get_if<TTypeCell>(&action); set && script.ValuesAt < i) {
      for (const TBoardCell* cell : plan.Design->Parameters())
        if (cell->Address == TCellAddress{set->Column, set->Row})
          throw std::invalid_argument("--set " + std::to_string(set->Column) + "," +
                                      std::to_string(set->Row) + " after the first --press " +
                                      "would overwrite the swept " + std::string(cell->Name));
    }
  }
  plan.Mode = ScriptMode(script);
  // Any execute in the script is enough, wherever it stands among the presses.
  if (!executes)
    throw std::invalid_argument(
        "a sweep's script needs --press execute (e.g. --press heterogeneity --press curve "
        "--press execute)");

  if (options.Shard) {
    plan.Shard = {options.Shard->Index, options.Shard->Count};
  }
  plan.Jobs = options.Jobs.value_or(processors);
  if (options.PointDirectory) {
    plan.PointDirectory = *options.PointDirectory;
    // Without --point-outputs the plan's defaults stand: JSON and no CSV. With it both flags are
    // set anew, so "csv" alone turns JSON off.
    if (options.PointOutputs) {
      plan.PointJson = options.PointOutputs->find("json") != std::string::npos;
      plan.PointCsv = options.PointOutputs->find("csv") != std::string::npos;
    }
  }
  // The shard is not part of the identifier, so the shards of one study share it and their tables
  // can be recognised as belonging together.
  plan.SweepId = MakeStudyId(*plan.Design, plan.Script, NECKSIM_VERSION);
  plan.Arguments = options.Arguments;
  plan.Resume = options.Resume;
  if (options.Replicates) {
    // Checked here, before anything runs; each run makes its own specimen's script.
    SpecimenScript(plan.Script, 1);
    plan.Replicates = *options.Replicates;
    // Dividing the limit avoids overflow in points times replicates. With a limit of 1000 and 3
    // replicates the quotient is 333: 333 points make 999 runs and pass, 334 would make 1002 and
    // are refused. Replicates must not be 0 here.
    if (plan.Design->PointCount() > MaxStudyPoints / plan.Replicates)
      throw std::invalid_argument("--replicates: more than " + std::to_string(MaxStudyPoints) +
                                  " runs");
    // Derived from the plain identifier, so this must follow its making above; the sidecar, the
    // rows and the resume identity then use the replicated one.
    plan.SweepId = ReplicatedStudyId(plan.SweepId, plan.Replicates);
  }
  return plan;
}

int AvailableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  // The affinity mask counts only processors this process may use, so a run confined to 2 of 16
  // gets 2 threads by default. The call fails where the kernel's mask is larger than cpu_set_t,
  // and the result is then 1.
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return count;
  }
  return 1;
}

}  // namespace necksim
