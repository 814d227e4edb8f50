// SPDX-License-Identifier: GPL-3.0-or-later
#include "study/Specimens.h"

#include <stdexcept>

#include "study/ScriptHash.h"

namespace necksim {

TPointScript SpecimenScript(const TPointScript& script, std::int64_t specimen) {
  for (std::size_t i = 0; i < script.Actions.size(); ++i) {
    if (PressedCommand(script.Actions[i]) != TCommand::Heterogeneity) continue;
    TPointScript copy = script;
    copy.Actions.insert(copy.Actions.begin() + static_cast<std::ptrdiff_t>(i),
                        static_cast<std::size_t>(specimen - 1), script.Actions[i]);
    // The values stay typed before the first press, which is where they were.
    if (copy.ValuesAt > i) copy.ValuesAt += static_cast<std::size_t>(specimen - 1);
    return copy;
  }
  throw std::invalid_argument(
      "--replicates: the script presses heterogeneity nowhere, so every specimen would be the "
      "same (e.g. --press heterogeneity --press curve --press execute)");
}

std::vector<TResultColumn> WithSpecimenColumn(std::vector<TResultColumn> columns) {
  columns.insert(columns.begin() + 1, TResultColumn{"specimen", TResultType::Integer, ""});
  return columns;
}

void AddSpecimen(std::vector<TResultRow>& rows, std::int64_t specimen) {
  // Rebuilt rather than inserted into: g++ 12 sees an uninitialised string in a variant inserted
  // into the middle of a vector (-Wmaybe-uninitialized, a false positive).
  for (TResultRow& row : rows) {
    TResultRow with;
    with.reserve(row.size() + 1);
    for (std::size_t i = 0; i < row.size(); ++i) {
      if (i == 1) with.emplace_back(specimen);
      with.push_back(std::move(row[i]));
    }
    if (row.size() <= 1) with.emplace_back(specimen);
    row = std::move(with);
  }
}

std::string ReplicatedStudyId(const std::string& studyId, std::int64_t replicates) {
  TScriptHash hash;
  hash.Add(studyId);
  hash.Add("replicates");
  hash.Add(std::to_string(replicates));
  return hash.Hex();
}

}  // namespace necksim
