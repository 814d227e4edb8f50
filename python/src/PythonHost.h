// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The repaint host of a press run from Python with the interpreter lock released: every few
// thousand cycles it takes the lock for a moment to run pending signal handlers, so that Ctrl+C
// ends the press at the end of its cycle, as Esc does in the window. The Python exception the
// handler raised (KeyboardInterrupt) is kept and raised again once the press has returned.

#include <Python.h>

#include <atomic>
#include <cstdint>

#include "simulation/RepaintHost.h"

namespace necksim::python {

class TPythonHost final : public TRepaintHost {
 public:
  // Cycles between two signal checks: a check costs a lock round trip, a cycle some microseconds
  // (tens with long curves), so Ctrl+C answers within a few hundredths of a second.
  static constexpr std::int64_t CheckInterval = 2048;

  // `stop`: set by another thread to end the press at the end of its cycle.
  explicit TPythonHost(const std::atomic<bool>& stop) : Stop(stop) {}
  TPythonHost(const TPythonHost&) = delete;
  TPythonHost& operator=(const TPythonHost&) = delete;
  ~TPythonHost() override;

  // Runs with the floating-point flags saved around it, so the handlers cannot fault the press.
  void Repaint(const TProgress& progress) override;
  // Quiet on the cycles whose repaint only counts down to the next signal check (all but one in
  // CheckInterval): the core runs those as in a batch run.
  bool RepaintIsQuiet() const override { return Interrupted || (Cycles + 1) % CheckInterval != 0; }
  bool StopRequested() override { return Interrupted || Stop.load(std::memory_order_relaxed); }

  // With the interpreter lock held: puts the kept exception back as the current Python error and
  // returns true, or returns false when no handler raised one.
  bool RestoreError();

 private:
  const std::atomic<bool>& Stop;
  std::int64_t Cycles = 0;
  bool Interrupted = false;
  PyObject* ErrorType = nullptr;
  PyObject* ErrorValue = nullptr;
  PyObject* ErrorTrace = nullptr;
};

}  // namespace necksim::python
