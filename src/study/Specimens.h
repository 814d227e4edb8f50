// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Specimen replicates (--replicates K): every point runs on K specimens, specimen k being the
// profile the program draws at its k-th heterogeneity press after its start. Specimen 1 is the
// single run's own; the same k gives the same specimen at every point (common random numbers) as
// long as the points share SectionCount, since a press draws one value per section. The model's
// random source is not touched: the script's first heterogeneity press is pressed k times.

#include <cstdint>
#include <string>
#include <vector>

#include "io/ResultsTable.h"
#include "study/PointScript.h"

namespace necksim {

// The most specimens a point runs on.
inline constexpr std::int64_t MaxReplicates = 100'000;

// The script of specimen `specimen` (1 ..): the script's first heterogeneity press repeated so
// that it is pressed `specimen` times. Throws std::invalid_argument when the script presses
// heterogeneity nowhere (every specimen would be the same).
TPointScript SpecimenScript(const TPointScript& script, std::int64_t specimen);

// The results table's columns with `specimen` (integer, 1 ..) after `point`, and a point's rows
// with the specimen in that place.
std::vector<TResultColumn> WithSpecimenColumn(std::vector<TResultColumn> columns);
void AddSpecimen(std::vector<TResultRow>& rows, std::int64_t specimen);

// The id of a study with replicates: its id without them, "replicates" and K hashed again, so
// that the id of a study without replicates stays what it was.
std::string ReplicatedStudyId(const std::string& studyId, std::int64_t replicates);

}  // namespace necksim
