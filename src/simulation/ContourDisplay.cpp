// SPDX-License-Identifier: GPL-3.0-or-later
#include "simulation/ContourDisplay.h"

#include <cmath>

#include "platform/Arithmetic.h"

namespace necksim {

namespace {
// Integer part of a real quotient of two small integers.
Real IntPart(int numerator, int denominator) {
  return truncl(static_cast<Real>(numerator) / static_cast<Real>(denominator));
}

void Rebuild(TRunState& run, const TSpecimenProfile& profile, TChart& chart2) {
  const int N = profile.SectionCount;
  const Real D = profile.MinDiameter;
  auto& X = run.ContourX;
  auto& Y = run.ContourY;
  chart2.ClearSeries(Chart2Series::LoadSpread);
  chart2.ClearSeries(Chart2Series::Contour);

  X[1] = 0, Y[1] = 0, X[2] = 0;
  Y[2] = Store(0.83L * D);
  for (int i = 3; i <= 2 * N + 10; ++i) {
    if (i <= 6) {  // left grip: two steps down by D/6 over X 0 to 8
      X[i] = Store(4 * IntPart(i - 1, 2) + X[2]);
      Y[i] = Store(Y[2] - IntPart(i - 2, 2) * D / 6);
    } else if (i <= 2 * N + 6) {  // sections: a staircase, each 2 L0 / N (1 + plastic strain) long
      const int k = (i - 5) / 2;
      const Real strain = run.PlasticStrain[k];
      X[i] = Store(X[i - 1] +
                   static_cast<Real>(run.GaugeLength) / N * (1 + strain) * 2 * ((i - 1) % 2));
      Y[i] = Store((D / 2 + static_cast<Real>(profile.Deviation[k]) / 1000) / sqrtl(1 + strain));
    } else {  // right grip: one step up by D/6
      X[i] = Store(4 * IntPart(i - 2 * N - 6, 2) + X[2 * N + 6]);
      Y[i] = Store(IntPart(i - 2 * N - 7, 2) * D / 6 + Y[4]);
    }
  }
  X[2 * N + 11] = X[2 * N + 10];
  Y[2 * N + 11] = 0;

  const bool initial = run.Cycle == 0;
  for (int i = 1; i <= 2 * N + 11; ++i) {
    const double y = Store(1.17L * N * Y[i] / D);
    chart2.AddPoint(Chart2Series::Contour, X[i], y);
    if (initial) chart2.AddPoint(Chart2Series::InitialContour, X[i], y);
  }
}

// Zero when the spread is 1.5 % of MaxLoad; N higher per 10 % of spread.
template <bool Exact>
double SpreadY(const TRunState& run, int N) {
  return Keep<Exact>(10 * static_cast<Real>(run.LoadSpread) * N / run.MaxLoad -
                     static_cast<Real>(3 * N) / 20);
}
}  // namespace

void DrawContour(TRunState& run, const TSpecimenProfile& profile, TChart& chart2) {
  const int N = profile.SectionCount;
  const std::int32_t inCycle = run.Cycle % 1000;
  if (inCycle == 0) {
    Rebuild(run, profile, chart2);
  } else {
    chart2.AddPoint(Chart2Series::LoadSpread, Store(static_cast<Real>(inCycle) / 4),
                    SpreadY<true>(run, N));
  }
  chart2.AddPoint(Chart2Series::Axis, 0, 0);
  chart2.AddPoint(Chart2Series::Axis, run.ContourX[2 * N + 11], 0);
}

TContourCyclePoints UncheckedContourPoints(const TRunState& run, const TSpecimenProfile& profile) {
  const int N = profile.SectionCount;
  TContourCyclePoints points;
  points.SpreadX = Keep<false>(static_cast<Real>(run.Cycle % 1000) / 4);
  points.SpreadY = SpreadY<false>(run, N);
  points.AxisEndX = run.ContourX[2 * N + 11];
  return points;
}

}  // namespace necksim
