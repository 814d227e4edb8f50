// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window-less batch interface: options applied in the order given, then the outputs.
// Exit status 0 when every pressed command ended normally, 1 when one ended with an error (the
// outputs are still written), 2 for a usage error (nothing is run).

#include <iosfwd>
#include <string>
#include <vector>

#include "cli/Renderer.h"

namespace necksim {

int RunBatch(int argc, char** argv, TPngRenderer renderer);
int RunBatch(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
             TPngRenderer renderer = nullptr);

}  // namespace necksim
