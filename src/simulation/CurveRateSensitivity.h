// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The strain-rate sensitivity the relaxation-rate curve itself implies, in closed form. A section
// loaded at the plastic rate v settles where relaxation takes up the loading: f^2 A(eps) eps
// * 1e-5 = v (f the temperature factor, A interpolated in the table as the strain step does).
// Its load is proportional to that steady elastic strain, so between the rates V and RM * V the
// curve's m is ln(eps(V) / eps(RM * V)) / ln(1 / RM): the value a two-rate relaxation test of one
// section in steady state would report, to compare with the probe's m. An analysis only: it
// reads the program and changes nothing of it, and no run depends on it.

#include <stdexcept>

#include "model/RelaxationCurve.h"

namespace necksim {

class TProgram;

// The elastic strain (units of 1e-5, unrounded) at which the temperature-scaled relaxation of
// the table takes up `loadingRate` (1/s): the root of f^2 A(eps) eps / 100000 = loadingRate in
// the first table interval where the products of the run set-up's scan reach the rate, A
// interpolated linearly between entries (entry 0 is 0). Throws std::domain_error for a rate that
// is not above 0 and when no entry 1 .. CurveLength reaches the rate.
double SteadyStrainOf(const TRelaxationCurve& curve, double loadingRate, double temperatureFactor);

struct TCurveRateSensitivity {
  double LoadingRate = 0;          // V, 1/s
  double RateMultiplier = 0;       // RM
  double TemperatureFactor = 0;    // f, as the run set-up computes it from the board
  double SteadyStrain = 0;         // eps(V), units of 1e-5
  double ChangedSteadyStrain = 0;  // eps(RM * V), units of 1e-5
  double RateSensitivity = 0;      // m
};

// m between V and RM * V for the stored table. Throws std::domain_error for an RM that is not
// positive or is 1 (no rate change), and when either rate has no steady strain in the table.
TCurveRateSensitivity CurveRateSensitivity(const TRelaxationCurve& curve, double loadingRate,
                                           double rateMultiplier, double temperatureFactor);

// The same with the board's LoadingRate, RateMultiplier and the temperature factor of its
// BaseTemperature, CurveTemperature and ActivationEnergy (the set-up's arithmetic and control
// words). A cell that does not convert, or a factor that faults (a temperature of 0 K), throws
// the command's error (TCommandError).
TCurveRateSensitivity CurveRateSensitivity(const TProgram& program);

}  // namespace necksim
