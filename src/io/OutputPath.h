// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The checks of the output paths made before anything runs, so that a run of hours is not lost
// to a typing error. None of them throws and none leaves anything behind: writability is tried
// with a probe file named like a temporary, created and removed at once (access() would say yes
// to root even on /proc).

#include <string>
#include <string_view>
#include <vector>

namespace necksim {

// A file output: the name is valid, its directory exists and takes new files, and an existing
// destination is not a directory and may be written. 0 or the errno that says why not.
int CheckOutputFile(const std::string& path);

// Whether `path` is a regular file or nothing yet, as opposed to a device, a pipe or a directory:
// the outputs that are written through a temporary and get files beside them.
bool IsFileOrAbsent(const std::string& path);

// A directory output that will hold `names`: the directory exists, or its nearest existing
// ancestor is a directory that takes new files; each file of `names` passes CheckOutputFile.
// Creates nothing. 0 or the errno that says why not, with `failed` set to the path it is about
// (the directory or one of its files).
int CheckOutputDirectory(const std::string& directory, const std::vector<std::string>& names,
                         std::string& failed);

// Creates `directory` and its missing parents. 0 or the errno.
int CreateOutputDirectory(const std::string& directory);

// "cannot write 'PATH': <strerror>", the path with its control characters escaped.
std::string CannotWrite(std::string_view path, int error);

}  // namespace necksim
