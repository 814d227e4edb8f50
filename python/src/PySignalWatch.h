// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The calling thread's side of a pool run from Python: it takes the interpreter lock to run the
// signal handlers (Ctrl+C), and a Python exception from them, or one a face's own callback put
// back as the current error, stops the pool; the face raises it once the threads have ended.

#include <pybind11/pybind11.h>

#include <chrono>

#include "study/OrderedPool.h"

namespace necksim::python {

class TSignalWatch : public TPoolWatch {
 public:
  TStopLevel StopRequest() override {
    if (Raised) return TStopLevel::EndRunning;
    pybind11::gil_scoped_acquire acquire;
    if (PyErr_CheckSignals() != 0) Raised = true;
    return Raised ? TStopLevel::EndRunning : TStopLevel::None;
  }

  // How often the waiting caller runs the signal handlers when no point finishes meanwhile:
  // Ctrl+C answers within this, plus the running presses' current cycle.
  std::chrono::milliseconds PollInterval() const override { return std::chrono::milliseconds(20); }

  bool Raised = false;  // a Python error is pending
};

}  // namespace necksim::python
