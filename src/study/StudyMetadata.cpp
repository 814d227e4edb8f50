// SPDX-License-Identifier: GPL-3.0-or-later
#include "study/StudyMetadata.h"

#include <filesystem>
#include <ostream>
#include <variant>

#include "io/AtomicFile.h"
#include "io/OutputPath.h"
#include "io/StateWriter.h"
#include "simulation/RepaintHost.h"
#include "study/Action.h"
#include "study/CrossedDesign.h"
#include "study/GridDesign.h"
#include "study/SampleDesign.h"

namespace necksim {

namespace {
// An action after the point's values as the option that gave it.
std::string OptionText(const TProgramAction& action) {
  // One overload for each kind of action: std::visit needs a match for every alternative of the
  // variant, so a new kind of action needs an overload here before this compiles.
  struct TText {
    std::string operator()(const TTypeCell& set) const {
      return "--set " + std::to_string(set.Column) + "," + std::to_string(set.Row) + "=" + set.Text;
    }
    std::string operator()(const TSelectMode& mode) const {
      return "--mode " + std::string(ModeName(mode.Mode));
    }
    std::string operator()(const TLoadFile& load) const { return "--load " + load.Path; }
    // The cases without an option text of their own here are described in words, so the result is
    // meant for reading and cannot always be given back as arguments.
    std::string operator()(const TLoadBoard&) const { return "load of a saved board"; }
    std::string operator()(const TMoveRow& move) const {
      return "move row " + std::to_string(move.From) + " to " + std::to_string(move.To);
    }
    std::string operator()(const TRestoreDefaults&) const { return "restore the defaults"; }
    std::string operator()(const TPressCommand& press) const {
      return "--press " + std::string(CommandName(press.Command));
    }
  };
  return std::visit(TText{}, action);
}

// The texts of an axis; a very long one by its first and last.
constexpr std::int64_t ListedValues = 10000;
}  // namespace

TResultsMetadata StudyMetadata(const TDesign& design, const TPointScript& script,
                               const TShard& shard, const std::string& studyId,
                               const TStudyTable& table) {
  TResultsMetadata metadata;
  // The directory is dropped, so "out/run.csv" is recorded as "run.csv" and the entry still holds
  // when table and sidecar are moved together.
  metadata.Table = std::filesystem::path(table.Path).filename().string();
  metadata.Format = table.Format;
  metadata.Created = CreatedNow();
  metadata.CommandLine = table.CommandLine;
  metadata.Columns = table.Columns;

  // A program made for this call alone, with the script's separator, so replaying the actions does
  // not disturb a program that is running points.
  const auto program = MakePointProgram(script.Separator);
  TNoRepaint host;
  // Stops at ValuesAt, where the point's own values would be typed; the second bound covers a
  // ValuesAt past the end, in which case every action is applied here and none is listed as coming
  // after.
  for (std::size_t i = 0; i < script.ValuesAt && i < script.Actions.size(); ++i)
    ApplyAction(*program, script.Actions[i], host);
  // Has to follow the replay and precede nothing that alters the program: the settings are read
  // from the board as those actions left it.
  TakeFixedSettings(metadata, *program);
  // The actions from ValuesAt on are described and not applied, so a press among them runs no
  // simulation here.
  for (std::size_t i = script.ValuesAt; i < script.Actions.size(); ++i)
    metadata.After.push_back(OptionText(script.Actions[i]));

  if (const auto* grid = dynamic_cast<const TGridDesign*>(&design)) {
    // A grid without axes has no varied parameter and is named "single".
    metadata.Design = grid->Axes().empty() ? "single" : "grid";
    for (const TGridAxis& axis : grid->Axes()) {
      TResultsAxis entry{std::string(axis.Cell().Name), axis.Size(), {}};
      // An axis of up to 10000 values is listed in full. One of 10001 gets just two texts, its
      // first and last, while the entry's size still gives the true count.
      if (axis.Size() <= ListedValues) {
        for (std::int64_t k = 0; k < axis.Size(); ++k) entry.Values.push_back(axis.Text(k));
      } else {
        entry.Values = {axis.Text(0), axis.Text(axis.Size() - 1)};
      }
      metadata.Axes.push_back(std::move(entry));
    }
  } else {
    // A sampling design, alone or at every grid point: its kind and seed, and its parameters,
    // each with the points' count of values.
    const auto* crossed = dynamic_cast<const TCrossedDesign*>(&design);
    // For a crossed design the sample is the inner design, otherwise the design itself. A latin
    // hypercube is thus named "lhs" alone and "grid+lhs" when crossed with a grid; a design that
    // is neither falls back to "sampled" and gets no seed.
    const auto* sample =
        dynamic_cast<const TSampleDesign*>(crossed ? &crossed->InnerDesign() : &design);
    metadata.Design = sample ? std::string(crossed ? "grid+" : "") +
                                   std::string(DesignKindName(sample->Request().Kind))
                             : "sampled";
    if (sample) metadata.Seed = sample->Seed();
    for (const TBoardCell* cell : design.Parameters())
      metadata.Axes.push_back({std::string(cell->Name), design.PointCount(), {}});
  }
  metadata.Points = design.PointCount();
  metadata.ShardIndex = shard.Index;
  metadata.ShardCount = shard.Count;
  metadata.SweepId = studyId;
  // Left unset for a study without replicates, so that 0 is not recorded as a number of specimens.
  if (table.Replicates > 0) metadata.Replicates = table.Replicates;
  return metadata;
}

bool HasMetadataSidecar(const std::string& path) {
  return IsFileOrAbsent(path);
}

std::string WriteStudyMetadata(const std::string& table, const TResultsMetadata& metadata) {
  const std::string path = ResultsMetadataPath(table);
  // WriteOutputFile calls the lambda with the stream to fill and returns 0 on success; any other
  // value goes into the message for the caller.
  const int error =
      WriteOutputFile(path, [&](std::ostream& stream) { WriteResultsMetadata(metadata, stream); });
  return error == 0 ? std::string() : CannotWrite(path, error);
}

}  // namespace necksim
