// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Arithmetic.h"
#include "simulation/Program.h"
#include "simulation/RunState.h"

namespace necksim {

// Reads the ten run cells, derives TemperatureFactor, SteadyStrainIndex and ReferenceLoad, clears
// the run's series and draws the reference line of Chart3, the section-count line of Chart2 and
// the two reference diameter curves of Chart4.
void SetUpRun(TRunState& run, TProgram& program);

// The square root of the factor by which relaxation at `temperature` (K) is faster than at the
// curve's temperature (K), for an activation energy in kJ/mol:
// exp((1000 / curveTemperature - 1000 / temperature) * activationEnergy / 16.62).
double TemperatureFactorOf(Real curveTemperature, Real temperature, std::int32_t activationEnergy);

// The temperature of the current repeat of a temperature series, K, in extended precision:
// (RepeatIndex - 1) * TemperatureStep + BaseTemperature.
Real RepeatTemperature(const TRunState& run);

// Calls reached(m, strain) for every table index m from 1 to CurveLength (always to the end of
// the curve) at which the temperature-scaled relaxation reaches the loading rate, strain being
// m * 1e-5: LoadingRate - TF * (RelaxationTable[m] * TF * strain) <= 0. The difference is a kept
// value, so a fault at any m ends the command there.
template <typename TReached>
void ScanSteadyStrain(const TRelaxationCurve& curve, double loadingRate, double temperatureFactor,
                      TReached&& reached) {
  for (std::int32_t m = 1; m <= curve.CurveLength; ++m) {
    const Real strain = static_cast<Real>(m) / 100000;
    const double x =
        Store(loadingRate -
              temperatureFactor * (curve.Entry(m) * static_cast<Real>(temperatureFactor) * strain));
    if (x <= 0) reached(m, strain);
  }
}

// Gives every section its initial strains, strain rate (the repeat's LoadingRate) and stiffness.
void InitialiseSections(TRunState& run, const TSpecimenProfile& profile);

// The section stiffness, kG per 1e-5 of elastic strain: cross-section area (mm^2) times E,
// scaled to the strain unit. The probe uses the same formula.
double SectionStiffness(const TSpecimenProfile& profile, double youngModulus, int k);

}  // namespace necksim
