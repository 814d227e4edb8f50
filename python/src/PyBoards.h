// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A list of arbitrary boards run on the study's ordered pool, as the calibration's candidates
// are: each board in a fresh program made as a batch run makes it, the base cells typed, then
// the board's own value cells, the mode selected and the presses pressed, exactly the actions a
// Program would have been given one by one. The points run with the interpreter lock released;
// the calling thread takes it to hand each board's run to Python, in board order, and to run the
// signal handlers (Ctrl+C).

#include <pybind11/pybind11.h>

namespace necksim::python {

// run_boards(separator, base, mode, presses, boards, jobs, take).
void AddBoardFunctions(pybind11::module_& module);

}  // namespace necksim::python
