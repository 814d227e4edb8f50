// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// necksim is two programs: this one, without Qt, runs the batch interface; the window and the
// PNG rendering live in the window program, which necksim runs in its own place (exec) when the
// window is to open or --png is asked for. The window program is found beside necksim (the build
// tree) or in the installation's private directory, relative to necksim's own location.

#include <string>

namespace necksim {

// The window program's path, or "" when there is none; `tried` gets the places looked at.
std::string FindWindowProgram(std::string& tried);

// Replaces this process by the window program with the same arguments. Returns only when that
// was impossible, with the reason.
std::string ExecWindowProgram(char** argv);

}  // namespace necksim
