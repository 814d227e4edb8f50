// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// SIGINT during a sweep: the first one stops taking new points (the running ones finish), the
// second interrupts the running points at the end of their cycle. The handler only counts.

namespace necksim {

// Installs the counting handler for its lifetime and puts the previous one back afterwards.
class TSweepInterrupts {
 public:
  TSweepInterrupts();
  ~TSweepInterrupts();
  TSweepInterrupts(const TSweepInterrupts&) = delete;
  TSweepInterrupts& operator=(const TSweepInterrupts&) = delete;

  // SIGINTs received since the handler was installed.
  static int Count();
};

}  // namespace necksim
