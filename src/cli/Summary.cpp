// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/Summary.h"

#include <optional>
#include <ostream>
#include <string>

#include "Version.h"
#include "io/Units.h"
#include "platform/TextConversion.h"
#include "simulation/RunRecord.h"

namespace necksim {

namespace {
// The summary is English text, so its decimal separator is '.' whatever the board's.
constexpr char Point = '.';

constexpr double Newtons = NewtonsPerKilogramForce;

std::string Fixed(double value, int precision, int decimals) {
  return FormatFixed(value, precision, decimals, Point);
}

std::string General(double value) {
  return FormatGeneral(value, Point, 6);
}

// Load in kG and N at the notice board's precision for loads (Pcp1, Pcp2).
std::string Load(double kG) {
  // Both figures come from the same unrounded load, so the newtons don't inherit the rounding of
  // the kG figure. For example, 100 kG is 980.665 N and shows as 981 N.
  return Fixed(kG, 5, 1) + " kG (" + Fixed(kG * Newtons, 5, 0) + " N)";
}

// Elongation is held as a fraction. Four decimals of it and two of the percentage show the same
// digits: 0.1234 is 12.34 %.
std::string Elongation(double elongation) {
  return Fixed(elongation, 5, 4) + " (" + Fixed(elongation * 100, 5, 2) + " %)";
}

// The text goes out unchanged, with no escaping of quotes or line breaks inside it, so this is for
// people to read and not for parsing.
void Quoted(std::ostream& out, const char* indent, const std::string& text) {
  out << indent << '"' << text << "\"\n";
}

// Peak load, stop code and stop message are optional and tested separately. The peak line needs
// both the load and its cycle.
void WriteRepeat(std::ostream& out, const TRepeatRecord& repeat) {
  out << "  repeat " << repeat.RepeatIndex << ": loading rate " << General(repeat.LoadingRate)
      << " 1/s, temperature factor " << General(repeat.TemperatureFactor) << ", time step "
      << General(repeat.TimeStep) << " s\n";
  out << "    last cycle " << repeat.LastCycle << ", elongation " << Elongation(repeat.Elongation)
      << '\n';
  // The largest section load over the repeat (none when no cycle computed its loads).
  if (repeat.PeakLoad && repeat.PeakLoadCycle)
    out << "    peak load " << Load(*repeat.PeakLoad) << " at cycle " << *repeat.PeakLoadCycle
        << '\n';
  // A code and a message may both appear, or either alone. Only a repeat with neither is reported
  // as cut short by the error.
  if (repeat.StopCode) out << "    stopped: " << StopCodeName(*repeat.StopCode) << '\n';
  if (repeat.StopMessage)
    Quoted(out, "      ", *repeat.StopMessage);
  else if (!repeat.StopCode)
    out << "    cut short by the error\n";
}

void WriteProbe(std::ostream& out, const TProbeRecord& probe) {
  out << "  probe at cycle " << probe.Cycle << ", elongation " << Elongation(probe.Elongation)
      << ":\n";
  out << "    m local " << Fixed(probe.MLocal, 5, 3) << ", m homogeneous "
      << Fixed(probe.MHomogeneous, 5, 3) << ", m average " << Fixed(probe.MAverage, 5, 3) << '\n';
  // One MPa is one N/mm^2, so the factor from kG to N also turns kG/mm^2 into MPa: 100 kG/mm^2 is
  // 980.7 MPa.
  out << "    E " << Fixed(probe.MeasuredE, 7, 1) << " kG/mm^2 ("
      << Fixed(probe.MeasuredE * Newtons, 7, 1) << " MPa), A " << Fixed(probe.MeasuredA, 7, 1)
      << " 1/s\n";
  out << "    recovery step mk2 " << probe.mk2 << ", Pcp1 " << Load(probe.Pcp1) << ", Pcp2 "
      << Load(probe.Pcp2) << '\n';
}
}  // namespace

void WriteSummary(const TProgram& program, std::ostream& out) {
  const std::size_t presses = program.Presses.size();
  // The singular is used for exactly one press, so an empty program reads "0 presses".
  out << "necksim " << NECKSIM_VERSION << ", " << presses << (presses == 1 ? " press" : " presses")
      << '\n';
  for (const TPressRecord& press : program.Presses) {
    out << CommandName(press.Command) << ": " << (press.Error ? "error" : "ok") << '\n';
    // An error doesn't end the press's report. If a run record exists as well, the repeats and
    // probes it holds are still printed below the message.
    if (press.Error) Quoted(out, "  ", *press.Error);
    // A press without a run record gets only its status line and any error text.
    if (!press.Run) continue;
    const TRunRecord& run = *press.Run;
    out << "  steady-strain index " << run.SteadyStrainIndex << ", reference load "
        << Load(run.ReferenceLoad) << '\n';
    if (run.NeckRateWarning)
      out << "  warning: " << NeckRateWarningText(*run.NeckRateWarning) << '\n';
    // Repeats are listed first and probes after them, so the output isn't in cycle order. A probe
    // has to be placed by the cycle printed with it.
    for (const TRepeatRecord& repeat : run.Repeats) WriteRepeat(out, repeat);
    for (const TProbeRecord& probe : run.Probes) WriteProbe(out, probe);
  }
  // The specimen and the curve are read from the program, not from a press. They are printed once,
  // as they stand when the summary is written, even if there were no presses.
  const TSpecimenProfile& profile = program.Profile;
  out << "specimen: " << profile.SectionCount << " sections, minimum diameter "
      << General(profile.MinDiameter) << " mm, thickest section " << profile.ThickestSection
      << ", thinnest section " << profile.ThinnestSection << '\n';
  out << "relaxation curve: " << program.Curve.CurveLength << " entries\n";
}

}  // namespace necksim
