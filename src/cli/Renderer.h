// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The batch driver renders PNGs through the window's own views, which live in the Qt layer. The
// executable passes the renderer in; without one, --png is a usage error.

#include <string>

namespace necksim {

class TProgram;

// Writes window.png, Chart1.png .. Chart4.png, Image1.png and Image2.png into `directory`
// (which exists). Returns an empty string on success, otherwise what went wrong.
using TPngRenderer = std::string (*)(const TProgram& program, const std::string& directory);

}  // namespace necksim
