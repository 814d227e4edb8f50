// SPDX-License-Identifier: GPL-3.0-or-later
#include "simulation/SectionStep.h"

#include <algorithm>

#include "platform/Arithmetic.h"

namespace necksim {

namespace {
// `from` and `to` may be the same array: each section's new rate depends on its own old one only.
template <bool Exact>
void UpdateStrainRatesOnce(const TRunState& run, const TSectionArray& from, TSectionArray& to,
                           int N) {
  // Without this test equal loads would divide by zero. With two sections at 90 and 100 kG, a
  // deficit of 10 and all rates at 0.001, share is 0.0001 and the weights are 1.05 and -0.05, so
  // the rates become 0.001055 and 0.000945: the section with the lower load speeds up, and the sum
  // stays 0.002.
  if (run.LoadDeficit > 0) {
    const Real share = N * 0.05L * run.LoadingRate;
    for (int k = 1; k <= N; ++k) {
      to[k] = Keep<Exact>(
          0.95L * from[k] +
          share * ((run.MaxLoad - static_cast<Real>(run.Load[k])) * 1.05L / run.LoadDeficit +
                   (run.MinLoad - static_cast<Real>(run.Load[k])) * 0.05L / run.LoadDeficit));
    }
  } else {
    // Each call closes 5% of the gap to LoadingRate: 0.002 moves to 0.00195 when the target is
    // 0.001.
    for (int k = 1; k <= N; ++k) to[k] = Keep<Exact>(0.95L * from[k] + 0.05L * run.LoadingRate);
  }
}

// In place (the outputs are the inputs) or into other arrays: a section's new strains depend on
// its own old ones and its rate only.
template <bool Exact>
void StepSectionsOnce(const TSectionArray& elasticFrom, const TSectionArray& plasticFrom,
                      const TSectionArray& strainRate, TSectionArray& elasticTo,
                      TSectionArray& plasticTo, int N, double timeStep, double temperatureFactor,
                      const TRelaxationCurve& curve) {
  for (int k = 1; k <= N; ++k) {
    // Both old strains are read before either is written, which is what allows the outputs to be
    // the input arrays.
    const double x = elasticFrom[k];
    const double plastic = plasticFrom[k];
    // The integer part picks the table entry and the fraction blends it with the next one: x =
    // 123.4 takes entry 123 plus 0.4 of the step to entry 124.
    const std::int64_t i = TruncateIndex<Exact>(x);
    const double f = Keep<Exact>(x - static_cast<Real>(i));
    const double low = curve.Entry(i);
    const double A = Keep<Exact>(low + f * (static_cast<Real>(curve.Entry(i + 1)) - low));
    const double R = Keep<Exact>(static_cast<Real>(A) * x);
    // The plastic rate refers to the original length, so dividing by 1 + plastic refers it to the
    // stretched one, in units of 1e-5. At x = 0, plastic 0.25 and rate 0.001 this gives 80 units
    // per second.
    const double G = Keep<Exact>((100000 + static_cast<Real>(x)) * strainRate[k] /
                                 (1 + static_cast<Real>(plastic)));
    // Elastic strain grows by G and decays by relaxation. The factor is applied twice because it
    // is the square root of the rate factor.
    elasticTo[k] = Keep<Exact>(
        x + timeStep * (G - temperatureFactor * static_cast<Real>(R) * temperatureFactor));
    plasticTo[k] = Keep<Exact>(plastic + static_cast<Real>(strainRate[k]) * timeStep);
  }
}

// Entry 0 and the entries above N are not copied, so a saved array is defined only for sections 1
// to N and must be restored with the same N.
void CopySections(const TSectionArray& from, TSectionArray& to, int N) {
  std::copy(from.begin() + 1, from.begin() + 1 + std::clamp(N, 0, MaxSections), to.begin() + 1);
}
}  // namespace

// The plain pass overwrites the rates in place, so the old ones are saved first. The exact pass
// has to start from them, since blending an already updated rate again would count the step twice.
void UpdateStrainRates(TRunState& run, int N) {
  TSectionArray& rates = run.StrainRate.Now();
  TSectionArray saved;
  CopySections(rates, saved, N);
  CheckedLoop([&] { UpdateStrainRatesOnce<false>(run, rates, rates, N); },
              [&] { CopySections(saved, rates, N); },
              [&] { UpdateStrainRatesOnce<true>(run, rates, rates, N); });
}

void StepSections(TSectionArray& elasticStrain, TSectionArray& plasticStrain,
                  const TSectionArray& strainRate, int N, double timeStep, double temperatureFactor,
                  const TRelaxationCurve& curve) {
  // Both strains are saved because each feeds the step's result; the strain rates are only read
  // and need no copy.
  TSectionArray savedElastic, savedPlastic;
  CopySections(elasticStrain, savedElastic, N);
  CopySections(plasticStrain, savedPlastic, N);
  CheckedLoop(
      [&] {
        StepSectionsOnce<false>(elasticStrain, plasticStrain, strainRate, elasticStrain,
                                plasticStrain, N, timeStep, temperatureFactor, curve);
      },
      [&] {
        CopySections(savedElastic, elasticStrain, N);
        CopySections(savedPlastic, plasticStrain, N);
      },
      [&] {
        StepSectionsOnce<true>(elasticStrain, plasticStrain, strainRate, elasticStrain,
                               plasticStrain, N, timeStep, temperatureFactor, curve);
      });
}

void UpdateAndStepUnchecked(TRunState& run, int N, double timeStep, double temperatureFactor,
                            const TRelaxationCurve& curve) {
  // The strain step must use this step's rates, which are still in the spare copy at this point.
  UpdateStrainRatesOnce<false>(run, run.StrainRate.Now(), run.StrainRate.Spare(), N);
  StepSectionsOnce<false>(run.ElasticStrain.Now(), run.PlasticStrain.Now(), run.StrainRate.Spare(),
                          run.ElasticStrain.Spare(), run.PlasticStrain.Spare(), N, timeStep,
                          temperatureFactor, curve);
  // All three buffers flip together, after both passes have finished reading the old values. Those
  // values then sit in the spare copies only until the next call overwrites them, so a step can be
  // undone only before that.
  run.StrainRate.Flip();
  run.ElasticStrain.Flip();
  run.PlasticStrain.Flip();
}

}  // namespace necksim
