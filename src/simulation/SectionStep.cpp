// SPDX-License-Identifier: GPL-3.0-or-later
#include "simulation/SectionStep.h"

#include <algorithm>

#include "platform/Arithmetic.h"

namespace necksim {

namespace {
template <bool Exact>
void UpdateStrainRatesOnce(TRunState& run, int N) {
  if (run.LoadDeficit > 0) {
    const Real share = N * 0.05L * run.LoadingRate;
    for (int k = 1; k <= N; ++k) {
      run.StrainRate[k] = Keep<Exact>(
          0.95L * run.StrainRate[k] +
          share * ((run.MaxLoad - static_cast<Real>(run.Load[k])) * 1.05L / run.LoadDeficit +
                   (run.MinLoad - static_cast<Real>(run.Load[k])) * 0.05L / run.LoadDeficit));
    }
  } else {
    for (int k = 1; k <= N; ++k)
      run.StrainRate[k] = Keep<Exact>(0.95L * run.StrainRate[k] + 0.05L * run.LoadingRate);
  }
}

template <bool Exact>
void StepSectionsOnce(TSectionArray& elasticStrain, TSectionArray& plasticStrain,
                      const TSectionArray& strainRate, int N, double timeStep,
                      double temperatureFactor, const TRelaxationCurve& curve) {
  for (int k = 1; k <= N; ++k) {
    const double x = elasticStrain[k];
    const std::int64_t i = TruncateIndex<Exact>(x);
    const double f = Keep<Exact>(x - static_cast<Real>(i));
    const double low = curve.Entry(i);
    const double A = Keep<Exact>(low + f * (static_cast<Real>(curve.Entry(i + 1)) - low));
    const double R = Keep<Exact>(static_cast<Real>(A) * x);
    const double G = Keep<Exact>((100000 + static_cast<Real>(x)) * strainRate[k] /
                                 (1 + static_cast<Real>(plasticStrain[k])));
    elasticStrain[k] = Keep<Exact>(
        x + timeStep * (G - temperatureFactor * static_cast<Real>(R) * temperatureFactor));
    plasticStrain[k] = Keep<Exact>(plasticStrain[k] + static_cast<Real>(strainRate[k]) * timeStep);
  }
}

void CopySections(const TSectionArray& from, TSectionArray& to, int N) {
  std::copy(from.begin() + 1, from.begin() + 1 + std::clamp(N, 0, MaxSections), to.begin() + 1);
}
}  // namespace

void UpdateStrainRates(TRunState& run, int N) {
  TSectionArray saved;
  CopySections(run.StrainRate, saved, N);
  CheckedLoop([&] { UpdateStrainRatesOnce<false>(run, N); },
              [&] { CopySections(saved, run.StrainRate, N); },
              [&] { UpdateStrainRatesOnce<true>(run, N); });
}

void StepSections(TSectionArray& elasticStrain, TSectionArray& plasticStrain,
                  const TSectionArray& strainRate, int N, double timeStep, double temperatureFactor,
                  const TRelaxationCurve& curve) {
  TSectionArray savedElastic, savedPlastic;
  CopySections(elasticStrain, savedElastic, N);
  CopySections(plasticStrain, savedPlastic, N);
  CheckedLoop(
      [&] {
        StepSectionsOnce<false>(elasticStrain, plasticStrain, strainRate, N, timeStep,
                                temperatureFactor, curve);
      },
      [&] {
        CopySections(savedElastic, elasticStrain, N);
        CopySections(savedPlastic, plasticStrain, N);
      },
      [&] {
        StepSectionsOnce<true>(elasticStrain, plasticStrain, strainRate, N, timeStep,
                               temperatureFactor, curve);
      });
}

}  // namespace necksim
