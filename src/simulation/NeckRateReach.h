// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whether the neck-rate stop can be reached at all. The loading cycle's rate rule sets every
// section's rate to 0.95 v + 0.05 t with the target t = N V ((Pmax - P) 1.05 + (Pmin - P) 0.05)
// / Def. The bracket is at most (Pmax - Pmin) 1.05, and Def = N Pmax - sum P is at least
// Pmax - Pmin, so no target exceeds 1.05 N V (with all loads equal it is V): with a positive
// loading rate no section's rate ever reaches 1.05 N V, and a NeckRateLimit at or above 1.05 N
// can never end a repeat. With one section the deficit is always 0 and the rate stays exactly V.
// Below the bound the stop may still not come (two sections reach about 2.05 V with the default
// board): this is a certainty test, not a prediction.

#include <cstdint>
#include <optional>
#include <string>

namespace necksim {

class TBoard;
struct TSpecimenProfile;

struct TNeckRateWarning {
  double NeckRateLimit = 0;       // the board's ratio to the loading rate
  std::int32_t SectionCount = 0;  // of the stored profile, which Execute runs
  double Ceiling = 0;             // the ratio the rule keeps the neck's rate below (1 for N = 1)
};

// The ratio of a section's rate to the loading rate that the rule never lets it reach: 1.05 N
// for N >= 2; for N = 1 the rate stays exactly V, so only a limit above 1 is out of reach.
double NeckRateCeiling(std::int32_t sectionCount);

// The warning for a board whose NeckRateLimit the neck can never reach with the stored profile's
// sections, at a positive LoadingRate; none otherwise, also when a cell does not convert (the
// command reports that itself) or the profile has no sections. Reads the two cells without
// changing the floating-point flags, so calling it changes no command.
std::optional<TNeckRateWarning> UnreachableNeckRate(const TBoard& board,
                                                    const TSpecimenProfile& profile);

// One English line: "NeckRateLimit 15 cannot be reached with 2 sections: the rate rule keeps the
// neck's strain rate below 1.05 × N = 2.1 times the loading rate, so no repeat stops by
// neck_rate".
std::string NeckRateWarningText(const TNeckRateWarning& warning);

}  // namespace necksim
