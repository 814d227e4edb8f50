// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window-less batch interface: options applied in the order given, then the outputs. The
// exit status follows cli/ExitStatus.h. The argc/argv form installs the SIGINT and SIGTERM
// handlers of io/OutputSignals.h and writes standard output through a checked stream; the other
// form (tests) leaves signals alone.

#include <iosfwd>
#include <string>
#include <vector>

#include "io/PngRenderer.h"

namespace necksim {

int RunBatch(int argc, char** argv, TPngRenderer renderer);
int RunBatch(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
             TPngRenderer renderer = nullptr);

}  // namespace necksim
