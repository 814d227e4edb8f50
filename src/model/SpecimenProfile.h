// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The specimen's cross-section profile and the heterogeneity command that makes it.

#include <array>
#include <cstdint>

namespace necksim {

class TBoard;
class TPicture;
class TRandomSource;

inline constexpr int MaxSections = 200;

struct TSpecimenProfile {
  std::int32_t SectionCount = 0;   // N, number of sections
  std::int32_t MinDiameter = 0;    // Dmin, mm: diameter of the thinnest section
  std::int32_t Heterogeneity = 0;  // dR, micrometres: the largest radius deviation
  // Deviation[k], k = 1..200, micrometres: by how much the radius of section k exceeds
  // MinDiameter / 2. Entry 0 is never written and reads as 0 (profile never made).
  std::array<std::int32_t, MaxSections + 1> Deviation{};
  std::int32_t ThickestSection = 0;  // section with the largest deviation, 1..N
  std::int32_t ThinnestSection = 0;  // section with the smallest deviation, 1..N
};

// The heterogeneity command: reads (1,1), (2,1), (4,1), draws a new random profile, stores it and
// draws the specimen picture. A section count below 0 or above 200 is refused (the profile keeps
// its values); N = 0 and N = 1 fail with their floating-point errors.
void MakeSpecimenProfile(const TBoard& board, TRandomSource& random, TSpecimenProfile& profile,
                         TPicture& picture);

}  // namespace necksim
