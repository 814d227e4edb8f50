// SPDX-License-Identifier: GPL-3.0-or-later
#include "simulation/NeckRateReach.h"

#include "display/Board.h"
#include "model/SpecimenProfile.h"
#include "platform/Arithmetic.h"
#include "platform/CommandError.h"
#include "platform/TextConversion.h"

namespace necksim {

// Tells whether a neck-rate stop lies out of reach by comparing the board's NeckRateLimit with a
// ceiling that depends only on the section count. UnreachableNeckRate reads the cells and returns
// a record, which NeckRateWarningText turns into one line. Wherever the question cannot be judged,
// the answer is no warning.
double NeckRateCeiling(std::int32_t sectionCount) {
  return sectionCount <= 1 ? 1.0 : static_cast<double>(1.05L * sectionCount);
}

std::optional<TNeckRateWarning> UnreachableNeckRate(const TBoard& board,
                                                    const TSpecimenProfile& profile) {
  if (profile.SectionCount < 1) return std::nullopt;
  // Declared ahead of the reads so that it outlives them on every way out, the catch included.
  TSavedFaults saved;
  double limit = 0, loadingRate = 0;
  try {
    limit = board.ReadReal(Cells::NeckRateLimit);
    loadingRate = board.ReadReal(Cells::LoadingRate);
  } catch (const TCommandError&) {
    return std::nullopt;
  }
  // Written as a negation so that a NaN rate is turned away along with zero and negative ones.
  if (!(loadingRate > 0)) return std::nullopt;
  // With two sections the ceiling is 2.1: a limit of 2.5 warns, 2.0 does not. With one section a
  // limit of exactly 1 does not warn.
  const double ceiling = NeckRateCeiling(profile.SectionCount);
  // One section: the rate is V exactly, and the stop test V * limit <= V holds for limit <= 1.
  const bool unreachable = profile.SectionCount == 1 ? limit > ceiling : limit >= ceiling;
  if (!unreachable) return std::nullopt;
  return TNeckRateWarning{limit, profile.SectionCount, ceiling};
}

std::string NeckRateWarningText(const TNeckRateWarning& warning) {
  const std::string limit = FormatGeneral(warning.NeckRateLimit, '.', 6);
  const std::string ceiling = FormatGeneral(warning.Ceiling, '.', 6);
  if (warning.SectionCount == 1)
    return "NeckRateLimit " + limit +
           " cannot be reached with 1 section: its strain rate stays at the loading rate, so no "
           "repeat stops by neck_rate";
  return "NeckRateLimit " + limit + " cannot be reached with " +
         std::to_string(warning.SectionCount) +
         " sections: the rate rule keeps the neck's strain rate below 1.05 × N = " + ceiling +
         " times the loading rate, so no repeat stops by neck_rate";
}

}  // namespace necksim
