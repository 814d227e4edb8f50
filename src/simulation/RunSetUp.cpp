// SPDX-License-Identifier: GPL-3.0-or-later
#include "simulation/RunSetUp.h"

#include <cmath>

#include "platform/Arithmetic.h"

namespace necksim {

// Prepares a run from the board and the specimen profile, and supplies the values each repeat
// starts from. SetUpRun copies the board's cells first, because the derived values build on them
// in turn: the temperature factor feeds the strain scan, and the index found there feeds the
// reference load. It then redraws the charts' fixed lines and resets the repeat fields.
// RepeatTemperature and InitialiseSections work from the repeat index, loading rate and modulus
// held in the run state, so those must be current when they are called.
void SetUpRun(TRunState& run, TProgram& program) {
  const TBoard& board = program.Board;
  run.YoungModulus = board.ReadReal(Cells::YoungModulus);
  run.GaugeLength = board.ReadInteger(Cells::GaugeLength);
  run.RateMultiplier = board.ReadReal(Cells::RateMultiplier);
  run.RepeatCount = board.ReadInteger(Cells::RepeatCount);
  run.LoadingRate = board.ReadReal(Cells::LoadingRate);
  run.BaseTemperature = board.ReadReal(Cells::BaseTemperature);
  run.TemperatureStep = board.ReadReal(Cells::TemperatureStep);
  run.ActivationEnergy = board.ReadInteger(Cells::ActivationEnergy);
  run.CurveTemperature = board.ReadReal(Cells::CurveTemperature);
  run.MeasureStep = board.ReadReal(Cells::MeasureStep);

  run.TemperatureFactor =
      TemperatureFactorOf(run.CurveTemperature, run.BaseTemperature, run.ActivationEnergy);

  // The smallest table index whose temperature-scaled relaxation reaches the loading rate.
  run.SteadyStrainIndex = 0;
  // The scan reports every index that qualifies, in ascending order, and starts at 1, so 0 can
  // mean "none yet" and only the first report is kept. If none qualifies the index stays 0, and
  // ReferenceLoad becomes 0 too.
  ScanSteadyStrain(program.Curve, run.LoadingRate, run.TemperatureFactor,
                   [&run](std::int32_t m, Real) {
                     if (run.SteadyStrainIndex == 0) run.SteadyStrainIndex = m;
                   });

  const TSpecimenProfile& profile = program.Profile;
  const Real D = profile.MinDiameter;
  // Stress times circular area: the index counts strain in 1e-5 and the area is 3.14 * D * D / 4,
  // which together give the divisor 400000. With a modulus of 10000, index 500 and D = 4 the
  // result is 653.12.
  run.ReferenceLoad =
      Store(1.04L * run.YoungModulus * run.SteadyStrainIndex * 3.14L * D * D / 400000);

  TChart& chart2 = program.Chart2();
  TChart& chart3 = program.Chart3();
  TChart& chart4 = program.Chart4();
  chart3.ClearSeries(Chart3Series::ReferenceLine);
  for (int j = 0; j <= 22; ++j)
    chart3.AddPoint(Chart3Series::ReferenceLine, Store(static_cast<Real>(j) / 20),
                    run.ReferenceLoad);
  // The limit curves and the first three repeats' diameters; repeats 4 to 6 keep theirs until
  // they run again.
  for (int index = Chart4Series::ThickestLimit; index <= Chart4Series::Thinnest(3); ++index)
    chart4.ClearSeries(index);
  for (int repeat = 1; repeat <= 6; ++repeat) chart3.ClearSeries(Chart3Series::LoadCurve(repeat));

  // Heterogeneity is in thousandths of a millimetre of radius, hence the doubling: D = 4 with 50
  // gives 4.1.
  const Real thickest = D + 2 * static_cast<Real>(profile.Heterogeneity) / 1000;
  for (int i = 0; i <= 250; ++i) {
    chart2.AddPoint(Chart2Series::SectionCountLine, i, profile.SectionCount);
    const double strain = Store(static_cast<Real>(i) / 250);
    // Under uniform stretching at constant volume the area falls by 1 + strain, so the diameter
    // falls by its square root: 4 mm becomes about 2.83 mm at strain 1.
    chart4.AddPoint(Chart4Series::ThickestLimit, strain,
                    Store(thickest / sqrtl(1 + static_cast<Real>(i) / 250)));
    chart4.AddPoint(Chart4Series::ThinnestLimit, strain,
                    Store(D / sqrtl(1 + static_cast<Real>(i) / 250)));
  }

  run.ProbeEnabled = false;
  run.RateStepSwitch = 0;
  run.RepeatIndex = 0;
}

double TemperatureFactorOf(Real curveTemperature, Real temperature, std::int32_t activationEnergy) {
  // Equal temperatures give an exponent of 0 and a factor of 1.
  return Store(expl((1000 / curveTemperature - 1000 / temperature) * activationEnergy / 16.62L));
}

Real RepeatTemperature(const TRunState& run) {
  // Repeats count from 1, so the first runs at BaseTemperature; base 293 and step 10 give 313 at
  // the third.
  return static_cast<Real>(run.RepeatIndex - 1) * run.TemperatureStep + run.BaseTemperature;
}

double SectionStiffness(const TSpecimenProfile& profile, double youngModulus, int k) {
  const Real radius = profile.MinDiameter * 0.5L + static_cast<Real>(profile.Deviation[k]) / 1000;
  // A radius of 2.05 mm and a modulus of 10000 give about 1.32 kG per 1e-5 of strain.
  return Store(radius * radius * (youngModulus * 3.14L) / 100000);
}

void InitialiseSections(TRunState& run, const TSpecimenProfile& profile) {
  for (int k = 1; k <= profile.SectionCount; ++k) {
    run.ElasticStrain[k] = 0;
    run.PlasticStrain[k] = 0;
    run.StrainRate[k] = run.LoadingRate;
    run.Stiffness[k] = SectionStiffness(profile, run.YoungModulus, k);
  }
}

}  // namespace necksim
