// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The text of one --vary option, NAME=DISTRIBUTION, and the design the --design, --vary, --seed
// and --scramble options make together.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "study/SampleDesign.h"

namespace necksim {

// The cell a study option (--sweep, --vary) names: a parameter name of the cell table or a cell
// address "C,R". Throws std::invalid_argument with the reason, without the option's text.
const TBoardCell& StudyCell(std::string_view name);

// NAME is a parameter name of the cell table or a cell address "C,R"; DISTRIBUTION as
// ParseDistribution reads it. Throws std::invalid_argument with a one-line message naming the
// option.
TVariedParameter ParseVariedOption(std::string_view option);

// The largest seed: seeds are recorded in integer columns and JSON numbers, so 0 .. 2^63 - 1.
inline constexpr std::uint64_t MaxDesignSeed = 0x7FFF'FFFF'FFFF'FFFFULL;

// --design KIND:N with its --vary texts (in order), --seed and --scramble. Throws
// std::invalid_argument with a one-line message for a bad design.
TSampleDesign MakeSampleDesign(std::string_view design, const std::vector<std::string>& varied,
                               std::uint64_t seed, bool scramble, char separator);

}  // namespace necksim
