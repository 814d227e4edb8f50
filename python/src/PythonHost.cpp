// SPDX-License-Identifier: GPL-3.0-or-later
#include "PythonHost.h"

namespace necksim::python {

TPythonHost::~TPythonHost() {
  if (ErrorType == nullptr && ErrorValue == nullptr && ErrorTrace == nullptr) return;
  // Reached when a kept exception was not taken by RestoreError; dropping its references needs the
  // interpreter lock.
  PyGILState_STATE state = PyGILState_Ensure();
  Py_XDECREF(ErrorType);
  Py_XDECREF(ErrorValue);
  Py_XDECREF(ErrorTrace);
  PyGILState_Release(state);
}

void TPythonHost::Repaint(const TProgress&) {
  // Cycles 1 to 2047 return here and cycle 2048 checks. After an interrupt no further check runs,
  // so the kept exception is not overwritten.
  if (Interrupted || ++Cycles % CheckInterval != 0) return;
  PyGILState_STATE state = PyGILState_Ensure();
  if (PyErr_CheckSignals() != 0) {
    PyErr_Fetch(&ErrorType, &ErrorValue, &ErrorTrace);
    Interrupted = true;
  }
  PyGILState_Release(state);
}

bool TPythonHost::RestoreError() {
  if (ErrorType == nullptr) return false;
  PyErr_Restore(ErrorType, ErrorValue, ErrorTrace);
  // PyErr_Restore took over the three references; without the reset the destructor would release
  // them again.
  ErrorType = ErrorValue = ErrorTrace = nullptr;
  return true;
}

}  // namespace necksim::python
