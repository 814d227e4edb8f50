// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/RelaxationCurve.h"

#include <cfenv>
#include <cmath>
#include <string>
#include <vector>

#include "display/Board.h"
#include "display/Chart.h"
#include "model/MatchedRateSearch.h"
#include "platform/Arithmetic.h"
#include "platform/CommandError.h"

namespace necksim {

namespace {
const Real Ln10 = logl(10.0L);

struct TCurveInputs {
  double T;             // curve temperature, K
  std::int32_t EpsMax;  // last strain of the curve, units of 1e-5
  std::int32_t EpsMin;  // strain where the base curve passes through Amin
  double Amax, Amin;    // 1/s
  std::int32_t H;       // activation energy, kJ/mol
  double Ampl;          // anomaly amplitude, times
  std::int32_t Shift;   // anomaly shift, used as a real
  std::int32_t Position;
  double Krut;  // anomaly steepness, per strain unit
};

// lg of a board rate, evaluated where a formula needs it; a zero or negative rate faults at once.
Real Lg(double rate) {
  return Checked(logl(static_cast<Real>(rate)) / Ln10);
}

void CurvePass(const TCurveInputs& in, TRelaxationCurve& curve, TChart& chart1) {
  for (std::int32_t eps = 1; eps <= in.EpsMax; ++eps) {
    const std::int32_t D = WrapSub(WrapMul(in.EpsMin, in.EpsMin), WrapMul(in.EpsMax, in.EpsMax));
    const Real e = eps, emax = in.EpsMax, emin = in.EpsMin;
    const Real lgAmax = Lg(in.Amax);
    const Real lgAmin = Lg(in.Amin);
    double B = Store(e / emax * lgAmax + (emax * lgAmin - emin * lgAmax) *
                                             (emin / static_cast<Real>(D)) * (e / emax - emax / e));
    if (B - (lgAmin - 1) < 0) B = Store(lgAmin - 1);
    chart1.AddPoint(Chart1Series::BaseCurve, eps, B);

    const Real offset = WrapSub(eps, in.Position);  // 32-bit integer difference
    const Real z = offset * in.Krut;
    const Real G = in.Ampl * expl(-0.2L * (z * z));
    const double L = Store((1 - G * sinl(in.Krut * (offset - in.Shift))) * B);
    chart1.AddPoint(Chart1Series::AnomalousCurve, eps, L);
    curve.RelaxationTable[eps] = Store(expl(Ln10 * L));
  }
}

// The Arrhenius factors depend only on H, T and T' = T + T/30: formed once per press, right
// before their first use (a fault in them is caught at the first stored value, as before).
struct TFactors {
  Real Up;          // exp(1000 H / (8.31 T))
  Real Down;        // exp(-1000 H / (8.31 T))
  Real DownRaised;  // exp(-1000 H / (8.31 T'))
};

Real RaisedTemperature(double T) {
  return static_cast<Real>(T) + static_cast<Real>(T) / 30;
}

// 1000 / T - 1000 / T', evaluated where each formula needs it.
Real InverseStep(double T) {
  return 1000 / static_cast<Real>(T) - 1000 / RaisedTemperature(T);
}

TFactors MakeFactors(const TCurveInputs& in) {
  const Real T = in.T;
  const Real kH = WrapMul(1000, in.H);
  const Real minusKH = WrapMul(-1000, in.H);
  return {expl(kH / (8.31L * T)), expl(minusKH / (8.31L * T)),
          expl(minusKH / (8.31L * RaisedTemperature(in.T)))};
}

void ConstantStrainPass(const TCurveInputs& in, const TFactors& f, const TRelaxationCurve& curve,
                        TChart& chart1) {
  for (std::int32_t eps = 1; eps <= in.EpsMax; ++eps) {
    const Real A0 = f.Up * curve.RelaxationTable[eps];
    const double V1 = Store(A0 * f.Down * eps);
    const double V2 = Store(A0 * f.DownRaised * eps);
    const double He = Store(-8.31L * logl(static_cast<Real>(V1) / V2) / InverseStep(in.T));
    chart1.AddPoint(Chart1Series::ConstantStrainEnergy, eps, Store(0.05L * He));
  }
}

// Status flags raised while forming W2(1..i), as they stand after each i.
class TFlagHistory {
 public:
  void Note(std::int32_t i, int flags) {
    if (flags != (Steps.empty() ? 0 : Steps.back().second)) Steps.emplace_back(i, flags);
  }
  int UpTo(std::int32_t i) const {
    int flags = 0;
    for (const auto& [at, cumulative] : Steps)
      if (at <= i) flags = cumulative;
    return flags;
  }
  int All() const { return Steps.empty() ? 0 : Steps.back().second; }

 private:
  std::vector<std::pair<std::int32_t, int>> Steps;
};

void Raise(int flags) {
  if (flags != 0) std::feraiseexcept(flags);
}

// For every e the smallest i at which strain times rate at T' reaches the value at T and e. The
// values W2(i) do not depend on e, so they are formed once; the first qualifying i is found in
// their running maxima (TMatchedRateSearch): nothing after it changes t, X1 or X2. A fault in
// forming some W2 would have been met in the full scan of e = 1, so its flags are raised there:
// those of W2(1..t) before X1 is stored, all of them before the points of e = 1.
void MatchedRatePass(const TCurveInputs& in, const TFactors& f, const TRelaxationCurve& curve,
                     TChart& chart1) {
  constexpr int Faults = FE_DIVBYZERO | FE_OVERFLOW | FE_INVALID;
  const std::int32_t n = in.EpsMax;
  std::feclearexcept(FE_ALL_EXCEPT);  // every value before was stored and checked
  std::vector<Real> W2(static_cast<std::size_t>(n) + 1);
  TFlagHistory flags;
  for (std::int32_t i = 1; i <= n; ++i) {
    W2[i] = f.Up * curve.RelaxationTable[i] * f.DownRaised * i;
    flags.Note(i, std::fetestexcept(Faults));
  }
  std::feclearexcept(FE_ALL_EXCEPT);

  // From e = 2 on, every W2 was formed without a fault (else e = 1 has thrown), so the search of
  // the running maxima finds the scan's i without the scan's comparisons.
  TMatchedRateSearch search(W2);
  double X1 = 0, X2 = 0;
  for (std::int32_t e = 1; e <= n; ++e) {
    const double W1 = Store(f.Up * curve.RelaxationTable[e] * f.Down * e);
    std::int32_t t = -1;
    if (e == 1) {
      for (std::int32_t i = 1; i <= n; ++i) {
        if (!(W1 - W2[i] > 0)) {
          t = i;
          break;
        }
      }
    } else {
      t = search.FirstNotBelow(W1);
    }
    if (t != -1) {
      if (e == 1) Raise(flags.UpTo(t));
      const Real ratio = (static_cast<Real>(e) * curve.RelaxationTable[e]) /
                         (static_cast<Real>(t) * curve.RelaxationTable[t]);
      X1 = Store(8.31L * logl(ratio) / InverseStep(in.T));
      X2 = Store(8.31L * logl(static_cast<Real>(e) / t) / InverseStep(in.T));
    }
    if (e == 1) Raise(flags.All());
    chart1.AddPoint(Chart1Series::MatchedRateEnergy, e, Store(0.05L * X1 + 1));
    chart1.AddPoint(Chart1Series::StrainRatioEnergy, e, Store(0.05L * X2));
  }
}
}  // namespace

void BuildRelaxationCurve(const TBoard& board, TRelaxationCurve& curve, TChart& chart1) {
  for (int index = Chart1Series::BaseCurve; index <= Chart1Series::StrainRatioEnergy; ++index)
    chart1.ClearSeries(index);

  TCurveInputs in{};
  in.T = board.ReadReal(Cells::CurveTemperature);
  in.EpsMax = board.ReadInteger(Cells::epsmax);
  if (in.EpsMax > MaxCurveLength) throw TCommandError(std::string(Messages::CurveTooLong));
  curve.CurveLength = in.EpsMax;
  in.EpsMin = board.ReadInteger(Cells::epsmin);
  in.Amax = board.ReadReal(Cells::Amax);
  in.H = board.ReadInteger(Cells::ActivationEnergy);
  in.Amin = board.ReadReal(Cells::Amin);
  in.Ampl = board.ReadReal(Cells::Ampl);
  in.Shift = board.ReadInteger(Cells::Shift);
  in.Position = board.ReadInteger(Cells::Position);
  in.Krut = board.ReadReal(Cells::Krut);
  if (in.EpsMax <= 0) return;

  CurvePass(in, curve, chart1);
  const TFactors factors = MakeFactors(in);
  ConstantStrainPass(in, factors, curve, chart1);
  MatchedRatePass(in, factors, curve, chart1);
}

}  // namespace necksim
