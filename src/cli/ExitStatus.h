// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The exit status of every mode of the program, one rule: 2 for a usage error (nothing ran);
// otherwise 130 when interrupted by SIGINT, else 3 when an output (standard output included)
// could not be written, else 1 when a press (in a sweep: a point) ended with an error, else 0.

namespace necksim {

constexpr int ExitSuccess = 0;
constexpr int ExitPressError = 1;
constexpr int ExitUsageError = 2;
constexpr int ExitOutputError = 3;
constexpr int ExitInterrupted = 130;  // 128 + SIGINT, as a shell reports it

// What happened in a run that got past its usage checks.
struct TRunOutcome {
  bool Interrupted = false;
  bool OutputFailed = false;
  bool PressFailed = false;
};

constexpr int ExitStatus(const TRunOutcome& outcome) {
  if (outcome.Interrupted) return ExitInterrupted;
  if (outcome.OutputFailed) return ExitOutputError;
  if (outcome.PressFailed) return ExitPressError;
  return ExitSuccess;
}

}  // namespace necksim
