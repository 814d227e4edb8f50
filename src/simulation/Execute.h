// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "simulation/Program.h"
#include "simulation/RepaintHost.h"
#include "simulation/RunRecord.h"
#include "simulation/RunState.h"

namespace necksim {

// The Execute command: the set-up, then one repeat, a rate or temperature series of up to six
// repeats, or one repeat with the relaxation probe, by the selected mode. `record` is filled as
// far as the command gets (set once the set-up has finished); errors propagate to the caller.
void Execute(TProgram& program, TRepaintHost& host, std::optional<TRunRecord>& record);

// The preparation of one repeat: the loading rate read again and scaled, the mode applied, the
// time step found, Chart2 series 2 to 6 cleared and the sections initialised.
void StartRepeat(TRunState& run, const TBoard& board, TMode mode, const TRelaxationCurve& curve,
                 const TSpecimenProfile& profile, TChart& chart2);

}  // namespace necksim
