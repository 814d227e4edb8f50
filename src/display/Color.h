// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Colours as 0xRRGGBB, with the names the drawing code uses.

#include <cstdint>
#include <string_view>

namespace necksim {

using TColor = std::uint32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clRed = 0xFF0000;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clBlue = 0x0000FF;
inline constexpr TColor clYellow = 0xFFFF00;
// The system's button-face colour: the window, the charts' back and the board's fixed column.
inline constexpr TColor clBtnFace = 0xF0F0F0;

// "white", "silver", ... for the named colours; "#rrggbb" otherwise.
std::string_view ColorName(TColor color);

}  // namespace necksim
