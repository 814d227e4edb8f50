// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The batch summary (--summary): what each press computed, in English lines with units, the
// numbers at the precision the notice board shows them. The system's own Russian texts (stop
// messages, error messages) are quoted on a line of their own, exactly as the program has them.

#include <iosfwd>

#include "simulation/Program.h"

namespace necksim {

void WriteSummary(const TProgram& program, std::ostream& out);

}  // namespace necksim
