// SPDX-License-Identifier: GPL-3.0-or-later
// The relaxation curve's closed-form m: its steady strains against the table, against the run
// set-up's steady-strain index, and its errors.

#include <cmath>
#include <stdexcept>
#include <string>

#include "SimulationFixture.h"
#include "platform/Arithmetic.h"
#include "simulation/CurveRateSensitivity.h"
#include "simulation/RunSetUp.h"

namespace necksim::testing {
namespace {

using TCurveRateSensitivityTest = TSimulationTest;

// f^2 A(eps) eps / 100000 with A interpolated as the strain step does.
double Relaxation(const TRelaxationCurve& curve, double strain, double f) {
  const auto i = static_cast<std::int64_t>(strain);
  const double a =
      curve.Entry(i) + (strain - static_cast<double>(i)) * (curve.Entry(i + 1) - curve.Entry(i));
  return f * f * a * strain / 100000;
}

TEST_F(TCurveRateSensitivityTest, DefaultBoard) {
  PrepareStores();
  const TCurveRateSensitivity m = CurveRateSensitivity(*Program);
  EXPECT_EQ(m.LoadingRate, 1.1);
  EXPECT_EQ(m.RateMultiplier, 0.2);
  EXPECT_EQ(m.TemperatureFactor, 1.0);
  // Between the table entries 643 and 644 (the set-up's index) and 515 and 516.
  EXPECT_NEAR(m.SteadyStrain, 643.14977, 1e-5);
  EXPECT_NEAR(m.ChangedSteadyStrain, 515.52930, 1e-5);
  EXPECT_NEAR(m.RateSensitivity, 0.137429, 1e-6);
  EXPECT_DOUBLE_EQ(m.RateSensitivity,
                   std::log(m.SteadyStrain / m.ChangedSteadyStrain) / std::log(1 / 0.2));
}

// Over rates and temperatures: the steady strain is the root of the relaxation in the interval
// just below the set-up's steady-strain index.
TEST_F(TCurveRateSensitivityTest, SteadyStrainIsTheRootBelowTheSetUpsIndex) {
  struct TCase {
    const char* LoadingRate;
    const char* BaseTemperature;
  };
  const TCase cases[] = {{"1.1", "300"}, {"0.01", "300"}, {"0.22", "300"},
                         {"5", "300"},   {"1.1", "330"},  {"1.1", "280"}};
  PrepareStores();
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.LoadingRate) + " 1/s, " + c.BaseTemperature + " K");
    Set(1, 3, c.LoadingRate);
    Set(3, 3, c.BaseTemperature);
    TRunState run;
    {
      TModelFloatControl control;
      TFaultScope faults;
      SetUpRun(run, *Program);
    }
    const TCurveRateSensitivity m = CurveRateSensitivity(*Program);
    EXPECT_EQ(m.TemperatureFactor, run.TemperatureFactor);
    EXPECT_EQ(std::ceil(m.SteadyStrain), run.SteadyStrainIndex);
    EXPECT_NEAR(Relaxation(Program->Curve, m.SteadyStrain, m.TemperatureFactor), run.LoadingRate,
                1e-12 * run.LoadingRate);
    EXPECT_GT(m.SteadyStrain, m.ChangedSteadyStrain);
    EXPECT_GT(m.RateSensitivity, 0.05);
    EXPECT_LT(m.RateSensitivity, 0.5);
  }
}

TEST_F(TCurveRateSensitivityTest, RefusesWhatHasNoSteadyStrainOrNoRateChange) {
  const auto message = [](auto&& call) {
    try {
      call();
    } catch (const std::domain_error& error) {
      return std::string(error.what());
    }
    return std::string("no error");
  };
  // No curve yet.
  EXPECT_EQ(message([&] { CurveRateSensitivity(*Program); }),
            "no entry of the relaxation table reaches the loading rate 1.1 1/s (0 entries)");
  PrepareStores();
  const TRelaxationCurve& curve = Program->Curve;
  EXPECT_EQ(message([&] { CurveRateSensitivity(curve, 1.1, 1, 1); }),
            "the curve's m needs a RateMultiplier above 0 and other than 1, not 1");
  EXPECT_EQ(message([&] { CurveRateSensitivity(curve, 1.1, 0, 1); }),
            "the curve's m needs a RateMultiplier above 0 and other than 1, not 0");
  EXPECT_EQ(message([&] { CurveRateSensitivity(curve, 1.1, -0.2, 1); }),
            "the curve's m needs a RateMultiplier above 0 and other than 1, not -0.2");
  EXPECT_EQ(message([&] { CurveRateSensitivity(curve, 1e6, 0.2, 1); }),
            "no entry of the relaxation table reaches the loading rate 1E6 1/s (1000 entries)");
  EXPECT_EQ(message([&] { CurveRateSensitivity(curve, 0, 0.2, 1); }),
            "a steady strain needs a loading rate above 0, not 0 1/s");
  // A multiplier above 1 is a rate change too, read the other way round.
  EXPECT_NEAR(CurveRateSensitivity(curve, 0.22, 5, 1).RateSensitivity,
              CurveRateSensitivity(curve, 1.1, 0.2, 1).RateSensitivity, 1e-3);
}

}  // namespace
}  // namespace necksim::testing
