// SPDX-License-Identifier: GPL-3.0-or-later
// The batch summary: English lines with units, numbers at the notice board's precision (no
// shortest-round-trip noise such as 0.22000000000000003), the system's texts quoted on their own
// lines.

#include <gtest/gtest.h>

#include <sstream>

#include "Version.h"
#include "cli/BatchDriver.h"

namespace necksim {
namespace {

// Runs the driver in-process and returns its standard output. The given arguments come before the
// three presses, so they affect all of them. The exit status and the error stream are dropped,
// which lets the same helper serve runs that fail.
std::string Summary(std::vector<std::string> arguments) {
  arguments.insert(arguments.end(),
                   {"--press", "heterogeneity", "--press", "curve", "--press", "execute"});
  arguments.push_back("--summary");
  std::ostringstream out, err;
  RunBatch(arguments, out, err);
  return out.str();
}

// First and last parts shared by the tests that compare a complete summary. The tail belongs to a
// board with 40 sections and appears even when execute fails, because the specimen and the curve
// come from the earlier presses.
const std::string Version = std::string("necksim ") + NECKSIM_VERSION;
const std::string Tail =
    "specimen: 40 sections, minimum diameter 5 mm, thickest section 3, thinnest section 37\n"
    "relaxation curve: 1000 entries\n";

// Compares the entire output, so any change to wording, order or spacing shows up here. Each load
// is given in both units, with 1 kG = 9.80665 N: 1314.4 kG is about 12890 N. Elongation appears as
// a fraction and as a percentage, 0.0902 and 9.02 %.
TEST(TSummaryTest, DefaultRun) {
  EXPECT_EQ(Summary({}), Version +
                             ", 3 presses\n"
                             "heterogeneity: ok\n"
                             "curve: ok\n"
                             "execute: ok\n"
                             "  steady-strain index 644, reference load 1314.4 kG (12890 N)\n"
                             "  repeat 1: loading rate 1.1 1/s, temperature factor 1, time step "
                             "0.0000585455 s\n"
                             "    last cycle 1400, elongation 0.0902 (9.02 %)\n"
                             "    peak load 1274.7 kG (12500 N) at cycle 165\n"
                             "    stopped: cycle_limit\n"
                             "      \"исполнено зад-е число циклов\"\n" +
                             Tail);
}

TEST(TSummaryTest, RateSeriesRoundsTheRatesAtTheirPrecision) {
  const std::string summary = Summary({"--mode", "rate", "--set", "1,5=2"});
  EXPECT_NE(summary.find("  repeat 2: loading rate 0.22 1/s, temperature factor 1, time step "
                         "0.000234545 s\n"
                         "    last cycle 1400, elongation 0.0723 (7.23 %)\n"),
            std::string::npos)
      << summary;
  // Seven zeros in a row betray binary noise as in 0.22000000000000003. Proper values stay clear
  // of this: the small time step 0.0000585455 has just four zeros after the point.
  EXPECT_EQ(summary.find("0000000"), std::string::npos) << summary;
}

// Both other stops are moved out of the way, the cycle limit to 20000 and the elongation target to
// 100, so the neck rate ends the run at cycle 7779. The two blanks at the end of the quoted text
// belong to the message and must survive.
TEST(TSummaryTest, PeakLoadThenTheStopCodeBeforeTheQuotedStopText) {
  const std::string summary =
      Summary({"--set", "CycleLimit=20000", "--set", "ElongationTarget=100"});
  EXPECT_NE(summary.find("    last cycle 7779, elongation 0.5010 (50.10 %)\n"
                         "    peak load 1274.7 kG (12500 N) at cycle 165\n"
                         "    stopped: neck_rate\n"
                         "      \"превышена скорость в шейке  \"\n"),
            std::string::npos)
      << summary;
}

// Mode mea adds a probe block to the summary. Moduli are converted from kG/mm^2 to MPa with the
// same factor as loads from kG to N, for example 1097.1 kG to 10759 N.
TEST(TSummaryTest, ProbeValuesWithSiUnits) {
  const std::string summary = Summary({"--mode", "mea"});
  EXPECT_NE(summary.find("  probe at cycle 465, elongation 0.0299 (2.99 %):\n"
                         "    m local 0.121, m homogeneous 0.074, m average 0.139\n"
                         "    E 10860.4 kG/mm^2 (106503.8 MPa), A 88.2 1/s\n"
                         "    recovery step mk2 362, Pcp1 1097.1 kG (10759 N), Pcp2 1092.8 kG "
                         "(10717 N)\n"),
            std::string::npos)
      << summary;
}

// Cell 3,7 is CycleLimit, which the first two presses do not trip over, so the error surfaces at
// execute. The repeat had already begun: it is listed with cycle 0, and "cut short by the error"
// takes the place of the "stopped:" line.
TEST(TSummaryTest, ErrorsAreQuotedAndACutRepeatIsNamed) {
  EXPECT_EQ(Summary({"--set", "3,7=x"}),
            Version +
                ", 3 presses\n"
                "heterogeneity: ok\n"
                "curve: ok\n"
                "execute: error\n"
                "  \"'x' is not a valid integer value.\"\n"
                "  steady-strain index 644, reference load 1314.4 kG (12890 N)\n"
                "  repeat 1: loading rate 1.1 1/s, temperature factor 1, time step 0.0000585455 s\n"
                "    last cycle 0, elongation 0.0001 (0.01 %)\n"
                "    peak load 0.0 kG (0 N) at cycle 0\n"
                "    cut short by the error\n" +
                Tail);
}

// A board whose NeckRateLimit the neck can never reach (two sections: the rule keeps the rate
// below 2.1 V) warns under its execute press; each press is judged by its own board, so the
// same limit with 40 sections, pressed later, does not.
TEST(TSummaryTest, WarnsUnderAnExecutePressThatCannotReachItsNeckRateStop) {
  // Calls the driver directly because the board changes between presses, which Summary cannot
  // express. With 40 sections the bound is 1.05 × 40 = 42, above the limit of 15. The curve is not
  // pressed again, since the one from the first round still serves.
  std::ostringstream out, err;
  RunBatch({"--set", "SectionCount=2", "--press", "heterogeneity", "--press", "curve", "--press",
            "execute", "--set", "SectionCount=40", "--press", "heterogeneity", "--press", "execute",
            "--summary"},
           out, err);
  const std::string summary = out.str();
  const std::string warning =
      "  warning: NeckRateLimit 15 cannot be reached with 2 sections: the rate rule keeps the "
      "neck's strain rate below 1.05 × N = 2.1 times the loading rate, so no repeat stops by "
      "neck_rate\n";
  EXPECT_NE(summary.find("execute: ok\n"
                         "  steady-strain index 644, reference load 1314.4 kG (12890 N)\n" +
                         warning + "  repeat 1: "),
            std::string::npos)
      << summary;
  // The first and the last match coincide, so the warning occurs once, under the first execute.
  // The check above has already established that it is present.
  EXPECT_EQ(summary.find(warning), summary.rfind(warning)) << summary;
  EXPECT_EQ(Summary({}).find("warning"), std::string::npos);
}

}  // namespace
}  // namespace necksim
