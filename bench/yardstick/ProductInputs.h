// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Hands a repeat prepared by necksim (set-up and repeat start done) to the yardstick as plain
// numbers. This header is the only place where the two meet; the yardstick's own sources include
// nothing of necksim.

#include "simulation/Program.h"
#include "simulation/RunState.h"
#include "yardstick/BareCycle.h"

namespace necksim::bare {

inline TBareInputs InputsOf(const TRunState& run, const TProgram& program) {
  TBareInputs in;
  const TSpecimenProfile& profile = program.Profile;
  in.SectionCount = profile.SectionCount;
  in.ThickestSection = profile.ThickestSection;
  in.ThinnestSection = profile.ThinnestSection;
  in.CurveLength = program.Curve.CurveLength;
  for (int k = 0; k <= TableSize; ++k) in.Table[k] = program.Curve.Entry(k);
  for (int k = 1; k <= in.SectionCount; ++k) in.Stiffness[k] = run.Stiffness[k];
  in.LoadingRate = run.LoadingRate;
  in.TimeStep = run.TimeStep;
  in.TemperatureFactor = run.TemperatureFactor;
  in.CycleLimit = program.Board.ReadInteger(Cells::CycleLimit);
  in.NeckRateLimit = program.Board.ReadReal(Cells::NeckRateLimit);
  in.ElongationTarget = program.Board.ReadReal(Cells::ElongationTarget);
  return in;
}

}  // namespace necksim::bare
