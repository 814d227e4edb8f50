// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowProgram.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace necksim {

namespace {
namespace fs = std::filesystem;

bool IsProgram(const fs::path& path) {
  // The error_code overload reports a missing or unreadable path as false instead of throwing. The
  // second test matters because a regular file without execute permission could not be started.
  std::error_code error;
  return fs::is_regular_file(path, error) && ::access(path.c_str(), X_OK) == 0;
}
}  // namespace

std::string FindWindowProgram(std::string& tried) {
  std::error_code error;
  // On Linux this link names the running executable, so the search depends neither on the working
  // directory nor on argv[0].
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (error) {
    tried = "/proc/self/exe (" + error.message() + ")";
    return {};
  }
  const fs::path here = self.parent_path();
  // Installed: bin/necksim and <libdir>/necksim/necksim-window under the same prefix.
  const fs::path candidates[] = {
      here / NECKSIM_WINDOW_PROGRAM,
      (here / NECKSIM_WINDOW_DIRECTORY / NECKSIM_WINDOW_PROGRAM).lexically_normal(),
  };
  // From here on the list holds the rejected candidates in search order, separated by commas. It
  // may be non-empty on success too, when the second candidate is the one found.
  tried.clear();
  for (const fs::path& candidate : candidates) {
    if (IsProgram(candidate)) return candidate.string();
    tried += (tried.empty() ? "" : ", ") + candidate.string();
  }
  return {};
}

std::string ExecWindowProgram(char** argv) {
  std::string tried;
  const std::string program = FindWindowProgram(tried);
  if (program.empty())
    return "the window program " + std::string(NECKSIM_WINDOW_PROGRAM) + " is not installed (" +
           tried + ")";
  ::execv(program.c_str(), argv);
  return "cannot start " + program + ": " + std::strerror(errno);
}

}  // namespace necksim
