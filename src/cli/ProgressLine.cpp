// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/ProgressLine.h"

#include <unistd.h>

#include <cstdio>

namespace necksim {

// The clock starts at construction, so the first update has to wait out the interval too.
TProgressLine::TProgressLine()
    : IsTerminal(::isatty(STDERR_FILENO) == 1), LastShown(std::chrono::steady_clock::now()) {}

// A true answer also restarts the interval. Ask once per update and follow it with Show, or that
// slot is lost.
bool TProgressLine::Due() {
  if (!IsTerminal) return false;
  const auto now = std::chrono::steady_clock::now();
  if (now - LastShown < std::chrono::milliseconds(100)) return false;
  LastShown = now;
  return true;
}

void TProgressLine::Show(const std::string& text) {
  // The carriage return without a newline makes each update overwrite the last on the same row.
  const std::string line = "\rnecksim: " + text + " ";
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
  Shown = true;
}

void TProgressLine::Erase() {
  LastShown = std::chrono::steady_clock::now();
  if (!Shown) return;
  std::fputs("\r\033[K", stderr);
  std::fflush(stderr);
  Shown = false;
}

std::string DurationText(double seconds) {
  // Adding a half before truncation rounds a nonnegative time: 59.5 becomes 60 and prints as
  // "1:00".
  const auto total = static_cast<long long>(seconds + 0.5);
  char text[32];
  // For 3725 seconds the parts are 1, 62 % 60 = 2 and 5, giving "1:02:05".
  if (total >= 3600)
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", total / 3600, total / 60 % 60,
                  total % 60);
  else
    std::snprintf(text, sizeof text, "%lld:%02lld", total / 60, total % 60);
  return text;
}

}  // namespace necksim
