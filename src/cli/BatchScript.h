// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The batch run's program and its actions, shared by the single run and by every point of a
// sweep, so that a sweep's point computes exactly what `necksim` with the same options does.

#include <memory>

#include "cli/BatchOptions.h"
#include "io/ParameterFile.h"
#include "simulation/Program.h"
#include "simulation/RepaintHost.h"

namespace necksim {

// A fresh program as a batch run starts it: the board's separator set, then the first
// activation (the defaults, the notice board); the random source at its start.
std::unique_ptr<TProgram> MakeBatchProgram(char separator);

// Applies one action; `file` is the file a Load action loads (read before anything ran). True
// when it was a press that ended with an error.
bool ApplyBatchAction(TProgram& program, const TBatchAction& action, TRepaintHost& host,
                      const TParameterFile* file = nullptr);

}  // namespace necksim
