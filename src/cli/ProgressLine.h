// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one progress line of the batch driver, for a single run's presses and a sweep's points
// alike: on a terminal's standard error only, first shown after 100 ms (short work prints
// nothing), at most ten updates a second, erased when the work ends.

#include <chrono>
#include <string>

namespace necksim {

class TProgressLine {
 public:
  TProgressLine();
  ~TProgressLine() { Erase(); }
  TProgressLine(const TProgressLine&) = delete;
  TProgressLine& operator=(const TProgressLine&) = delete;

  bool Enabled() const { return IsTerminal; }
  // True when an update is due; the caller then makes the text and calls Show.
  bool Due();
  // Shows `text` after "necksim: " on the line.
  void Show(const std::string& text);
  // Takes the line off the terminal; the next update is due 100 ms from now.
  void Erase();

 private:
  bool IsTerminal;
  bool Shown = false;
  std::chrono::steady_clock::time_point LastShown;
};

// "M:SS" or "H:MM:SS", rounded to the second.
std::string DurationText(double seconds);

}  // namespace necksim
