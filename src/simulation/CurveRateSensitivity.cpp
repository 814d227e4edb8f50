// SPDX-License-Identifier: GPL-3.0-or-later
#include "simulation/CurveRateSensitivity.h"

#include <cmath>
#include <string>

#include "platform/Arithmetic.h"
#include "platform/TextConversion.h"
#include "simulation/Program.h"
#include "simulation/RunSetUp.h"

namespace necksim {

namespace {
// The relaxation speed at `strain` (units of 1e-5) as a plastic rate, 1/s: f^2 A(strain) strain
// / 100000, in the order of the set-up's scan, so that the first entry reaching a rate is the
// scan's SteadyStrainIndex.
long double RelaxationRate(const TRelaxationCurve& curve, long double strain, long double f) {
  const auto i = static_cast<std::int64_t>(strain);
  const long double low = curve.Entry(i);
  const long double a = low + (strain - static_cast<long double>(i)) * (curve.Entry(i + 1) - low);
  return f * (a * f * (strain / 100000));
}

std::string Number(double value) {
  return FormatGeneral(value, '.', 6);
}
}  // namespace

double SteadyStrainOf(const TRelaxationCurve& curve, double loadingRate, double temperatureFactor) {
  if (!(loadingRate > 0))
    throw std::domain_error("a steady strain needs a loading rate above 0, not " +
                            Number(loadingRate) + " 1/s");
  std::int32_t first = 0;
  for (std::int32_t m = 1; m <= curve.CurveLength && first == 0; ++m)
    if (RelaxationRate(curve, m, temperatureFactor) >= loadingRate) first = m;
  if (first == 0)
    throw std::domain_error("no entry of the relaxation table reaches the loading rate " +
                            Number(loadingRate) + " 1/s (" + std::to_string(curve.CurveLength) +
                            " entries)");
  // The relaxation grows with the strain inside one interval of a curve whose rates rise with
  // the strain, as every curve with a steady strain does there: bisection to the last bit.
  long double low = first - 1, high = first;
  for (int step = 0; step < 80 && high - low > 0; ++step) {
    const long double middle = (low + high) / 2;
    if (middle <= low || middle >= high) break;
    (RelaxationRate(curve, middle, temperatureFactor) < loadingRate ? low : high) = middle;
  }
  return static_cast<double>(high);
}

TCurveRateSensitivity CurveRateSensitivity(const TRelaxationCurve& curve, double loadingRate,
                                           double rateMultiplier, double temperatureFactor) {
  if (!(rateMultiplier > 0) || rateMultiplier == 1)
    throw std::domain_error("the curve's m needs a RateMultiplier above 0 and other than 1, not " +
                            Number(rateMultiplier));
  TCurveRateSensitivity result;
  result.LoadingRate = loadingRate;
  result.RateMultiplier = rateMultiplier;
  result.TemperatureFactor = temperatureFactor;
  result.SteadyStrain = SteadyStrainOf(curve, loadingRate, temperatureFactor);
  result.ChangedSteadyStrain = SteadyStrainOf(
      curve, static_cast<double>(static_cast<long double>(rateMultiplier) * loadingRate),
      temperatureFactor);
  result.RateSensitivity = static_cast<double>(
      logl(static_cast<long double>(result.SteadyStrain) / result.ChangedSteadyStrain) /
      logl(1 / static_cast<long double>(rateMultiplier)));
  return result;
}

TCurveRateSensitivity CurveRateSensitivity(const TProgram& program) {
  const TBoard& board = program.Board;
  const double loadingRate = board.ReadReal(Cells::LoadingRate);
  const double rateMultiplier = board.ReadReal(Cells::RateMultiplier);
  const double baseTemperature = board.ReadReal(Cells::BaseTemperature);
  const std::int32_t activationEnergy = board.ReadInteger(Cells::ActivationEnergy);
  const double curveTemperature = board.ReadReal(Cells::CurveTemperature);
  double temperatureFactor = 0;
  {
    // The set-up's own factor, bit for bit: its control words, its fault check.
    TModelFloatControl control;
    TFaultScope faults;
    temperatureFactor = TemperatureFactorOf(curveTemperature, baseTemperature, activationEnergy);
  }
  return CurveRateSensitivity(program.Curve, loadingRate, rateMultiplier, temperatureFactor);
}

}  // namespace necksim
