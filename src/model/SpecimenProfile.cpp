// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/SpecimenProfile.h"

#include <cmath>
#include <string>

#include "display/Board.h"
#include "display/Picture.h"
#include "display/Texts.h"
#include "model/RandomSource.h"
#include "platform/Arithmetic.h"
#include "platform/CommandError.h"
#include "platform/TextConversion.h"

namespace necksim {

void MakeSpecimenProfile(const TBoard& board, TRandomSource& random, TSpecimenProfile& profile,
                         TPicture& picture) {
  const int W = picture.Width();
  const int H = picture.Height();
  picture.SetBrush(clWhite);
  picture.Rectangle(0, 0, W, H);

  const std::int32_t previousDiameter = profile.MinDiameter;
  const std::int32_t previousHeterogeneity = profile.Heterogeneity;
  profile.MinDiameter = board.ReadInteger(Cells::MinDiameter);
  profile.Heterogeneity = board.ReadInteger(Cells::Heterogeneity);
  const std::int32_t N = board.ReadInteger(Cells::SectionCount);
  if (N < 0 || N > MaxSections) {
    // The arrays hold 200 sections: refuse before anything of the profile changes.
    profile.MinDiameter = previousDiameter;
    profile.Heterogeneity = previousHeterogeneity;
    throw TCommandError(std::string(Messages::TooManySections));
  }
  profile.SectionCount = N;
  const Real dR = profile.Heterogeneity;

  // Bar width in pixels; N = 0 fails here with a division by zero.
  const std::int32_t w = Truncate32(static_cast<Real>(W - 40) / static_cast<Real>(N));
  const std::int32_t R = WrapAdd(20, WrapMul(w, N));

  // Working array, 1-based: raw profile, then bar heights, then the sorted heights.
  std::array<double, MaxSections + 1> p{};
  p[1] = 0;
  for (int i = 2; i <= N; ++i) {
    const double r = random.Draw();
    p[i] = Store((p[i - 1] + 0.45L - r) * sinl(0.4L * i));
  }

  double max = p[1], min = p[1];
  profile.ThickestSection = 1;
  profile.ThinnestSection = 1;
  for (int i = 2; i <= N; ++i) {
    if (p[i] > max) {
      max = p[i];
      profile.ThickestSection = i;
    }
    if (p[i] < min) {
      min = p[i];
      profile.ThinnestSection = i;
    }
  }

  // Whole micrometres; N = 1 divides zero by zero here.
  for (int k = 1; k <= N; ++k)
    profile.Deviation[k] =
        RoundHalfEven((p[k] - static_cast<Real>(min)) * dR / (static_cast<Real>(max) - min));

  // Top row in section order: one pixel of bar height per 2 micrometres.
  for (int k = 1; k <= N; ++k) {
    const std::int32_t h = RoundHalfEven(static_cast<Real>(profile.Deviation[k]) / 2);
    p[k] = h;
    picture.Rectangle(20 + (k - 1) * w, WrapSub(46, h), 20 + k * w, 46);
  }

  // Selection sort, descending; the first of equal largest values is taken.
  for (int i = 1; i <= N; ++i) {
    int largest = i;
    for (int j = i + 1; j <= N; ++j)
      if (p[j] > p[largest]) largest = j;
    std::swap(p[i], p[largest]);
  }

  for (int k = 1; k <= N; ++k)
    picture.Rectangle(20 + (k - 1) * w, 80, 20 + k * w,
                      WrapAdd(80, static_cast<std::int32_t>(p[k])));

  picture.SetBrush(clSilver);
  picture.Rectangle(0, 0, 10, 120);
  picture.Rectangle(10, 5, 20, 115);
  picture.Rectangle(20, 46, R, 80);
  picture.Rectangle(R, 5, WrapAdd(R, 10), 115);
  picture.Rectangle(WrapAdd(R, 10), 0, WrapAdd(R, 20), 119);

  const char separator = board.DecimalSeparator();
  picture.TextOut(25, 64,
                  std::string(Texts::DiameterPrefix) +
                      FormatGeneral(profile.MinDiameter, separator) +
                      std::string(Texts::DiameterUnit));
  picture.TextOut(25, 47,
                  std::string(Texts::HeterogeneityPrefix) +
                      std::to_string(profile.Deviation[profile.ThickestSection]) +
                      std::string(Texts::HeterogeneityUnit));
}

}  // namespace necksim
