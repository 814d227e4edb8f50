// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "simulation/Program.h"
#include "simulation/RunState.h"

namespace necksim {

// Reads the ten run cells, derives TemperatureFactor, SteadyStrainIndex and ReferenceLoad, clears
// the run's series and draws the reference line of Chart3, the section-count line of Chart2 and
// the two reference diameter curves of Chart4.
void SetUpRun(TRunState& run, TProgram& program);

// Gives every section its initial strains, strain rate (the repeat's LoadingRate) and stiffness.
void InitialiseSections(TRunState& run, const TSpecimenProfile& profile);

// The section stiffness, kG per 1e-5 of elastic strain: cross-section area (mm^2) times E,
// scaled to the strain unit. The probe uses the same formula.
double SectionStiffness(const TSpecimenProfile& profile, double youngModulus, int k);

}  // namespace necksim
