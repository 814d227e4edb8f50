// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The two per-section updates a loading cycle makes after its loads: the redistribution of the
// plastic strain rates by load, and the strain step over one time step. The relaxation probe uses
// the same strain step on its copies of the sections.

#include "model/RelaxationCurve.h"
#include "simulation/RunState.h"

namespace necksim {

// Redistributes the plastic strain rates by load: towards the sections carrying less than
// MaxLoad; without load differences they relax towards LoadingRate.
void UpdateStrainRates(TRunState& run, int sectionCount);

// The strain step of sections 1..sectionCount over one time step, with the relaxation rate
// interpolated in the table. A table index outside 0..2000 (a negative elastic strain, or a
// section other than the neck strained beyond the table) reads as 0, as entry 0 does; no memory
// outside the table is read.
void StepSections(TSectionArray& elasticStrain, TSectionArray& plasticStrain,
                  const TSectionArray& strainRate, int sectionCount, double timeStep,
                  double temperatureFactor, const TRelaxationCurve& curve);

// Both updates of the run's sections at once, with plain rounding and no fault check: the new
// rates and strains go to the spare copies, which are then made current. The caller reads the
// flags; after a fault, putting the copies back (TSectionBuffer::MakeCurrent) restores the
// sections as they were, and UpdateStrainRates and StepSections replay the step store by store.
void UpdateAndStepUnchecked(TRunState& run, int sectionCount, double timeStep,
                            double temperatureFactor, const TRelaxationCurve& curve);

}  // namespace necksim
