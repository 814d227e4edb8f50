// SPDX-License-Identifier: GPL-3.0-or-later
#include "io/OutputPath.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "io/AtomicFile.h"
#include "io/OutputSignals.h"
#include "io/TerminalText.h"

namespace necksim {

namespace fs = std::filesystem;

namespace {
// Creates and at once removes a temporary-like file in `directory`.
int ProbeDirectory(const fs::path& directory, const std::string& name) {
  // Uses the same CreateTemporary as a real write, so a missing permission or a read-only file
  // system shows up here with its own errno.
  std::string probe;
  int slot = -1;
  const int fd = CreateTemporary((directory / name).string(), probe, slot);
  if (fd < 0) return errno;
  ::close(fd);
  // Signals are held back so that removing the file and giving up its slot happen as one step.
  TOutputSignalBlock block;
  ::unlink(probe.c_str());
  ReleaseTemporary(slot);
  return 0;
}

// A bare name such as "out.json" has no parent part and belongs to the current directory.
fs::path DirectoryOf(const fs::path& path) {
  return path.has_parent_path() ? path.parent_path() : fs::path(".");
}

// Every component within the file-name limit and the whole within the path limit.
int CheckNameLengths(const fs::path& path) {
  // PATH_MAX counts the terminating null byte and NAME_MAX does not, hence >= here and > below.
  if (path.native().size() >= PATH_MAX) return ENAMETOOLONG;
  for (const fs::path& part : path)
    if (part.native().size() > NAME_MAX) return ENAMETOOLONG;
  return 0;
}
}  // namespace

bool IsFileOrAbsent(const std::string& path) {
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  return !fs::exists(status) || fs::is_regular_file(status);
}

int CheckOutputFile(const std::string& path) {
  if (path.empty()) return ENOENT;
  std::string target;
  // Everything after this looks at the link's final target, since that is where the write lands.
  if (const int error = ResolveDestination(path, target); error != 0) return error;
  if (const int error = CheckNameLengths(target); error != 0) return error;
  std::error_code error;
  const fs::file_status status = fs::status(target, error);
  if (error && error != std::errc::no_such_file_or_directory) return error.value();
  if (fs::is_directory(status)) return EISDIR;
  if (fs::exists(status)) {
    // For an existing regular file this is not enough: it is replaced by a rename, so its
    // directory is probed below too.
    if (::access(target.c_str(), W_OK) != 0) return errno;
    if (!fs::is_regular_file(status)) return 0;  // a device or a pipe, written directly
  }
  const fs::path directory = DirectoryOf(target);
  const fs::file_status parent = fs::status(directory, error);
  if (error) return error.value();
  if (!fs::is_directory(parent)) return ENOTDIR;
  return ProbeDirectory(directory, fs::path(target).filename().string());
}

int CheckOutputDirectory(const std::string& directory, const std::vector<std::string>& names,
                         std::string& failed) {
  // Names the directory until a particular file turns out to be the problem.
  failed = directory;
  if (directory.empty()) return ENOENT;
  const fs::path path(directory);
  if (const int error = CheckNameLengths(path); error != 0) return error;
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (!error) {
    if (!fs::is_directory(status)) return ENOTDIR;
    for (const std::string& name : names) {
      const std::string file = (path / name).string();
      if (const int problem = CheckOutputFile(file); problem != 0) {
        failed = file;
        return problem;
      }
    }
    return 0;
  }
  if (error != std::errc::no_such_file_or_directory) return error.value();
  // A dangling link where the directory should be: creating it would fail.
  if (fs::is_symlink(fs::symlink_status(path, error))) return ENOENT;
  // Missing: the nearest existing ancestor must be a directory that takes new entries.
  fs::path ancestor = path;
  for (;;) {
    // Climbs one level per turn: for a missing "a/b/c" it tries "a/b", then "a", then ".".
    ancestor = DirectoryOf(ancestor);
    const fs::file_status found = fs::status(ancestor, error);
    if (!error) {
      if (!fs::is_directory(found)) return ENOTDIR;
      // One probe is enough, as the missing levels and the files would be created below this
      // ancestor. The individual names are not checked in this case.
      return ProbeDirectory(ancestor, "necksim");
    }
    if (error != std::errc::no_such_file_or_directory) return error.value();
    // "." and the root are their own parents here, so without this stop the loop would not end.
    if (ancestor == "." || ancestor == ancestor.root_path()) return ENOENT;
  }
}

int CreateOutputDirectory(const std::string& directory) {
  std::error_code error;
  fs::create_directories(directory, error);
  if (error) return error.value();
  // Confirms the result, whether the directory was just made or existed before; a path that is
  // something else gives ENOTDIR.
  if (!fs::is_directory(directory, error)) return error ? error.value() : ENOTDIR;
  return 0;
}

std::string CannotWrite(std::string_view path, int error) {
  // Control characters in the path are escaped so that a strange file name cannot disturb the
  // terminal.
  return "cannot write '" + EscapeControls(path) + "': " + std::strerror(error);
}

}  // namespace necksim
