// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every file the program writes goes through here, so that a destination holds either its
// previous contents or the complete new ones, never a half file.
//
// A regular destination (or a new one) is written to a temporary ".NAME.necksim-XXXXXX.tmp"
// beside it, flushed and closed with every error checked, and renamed over it only when complete;
// the replaced file's permission bits are kept. A destination that is a symlink is followed first:
// the temporary goes beside the file it points to and the link stays (a dangling link creates its
// target). A destination that exists and is not a regular file (a device, a pipe) is written
// directly, with its writes and its close checked. A failed write removes its temporary; so do
// SIGINT and SIGTERM (see OutputSignals.h). Only SIGKILL, or a crash, leaves a temporary behind.

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace necksim {

class TFdOStream;

class TAtomicFile {
 public:
  explicit TAtomicFile(std::string destination);
  ~TAtomicFile();  // discards the temporary unless published
  TAtomicFile(const TAtomicFile&) = delete;
  TAtomicFile& operator=(const TAtomicFile&) = delete;

  // Creates the temporary (or opens the device). False: see Error().
  bool Open();
  // Valid after a successful Open().
  std::ostream& Stream();
  // Flushes and closes, checked: the new contents are complete but not yet in place.
  bool Finish();
  // Puts the finished temporary in place of the destination.
  bool Publish();
  bool Commit() { return Finish() && Publish(); }
  // Removes the temporary; the destination stays as it was.
  void Discard();

  // The errno of the first failure, 0 when none.
  int Error() const { return ErrorNumber; }
  const std::string& Destination() const { return DestinationPath; }

 private:
  bool Fail(int error);
  std::string DestinationPath;
  std::string Target;     // the destination with its symlinks followed
  std::string Temporary;  // empty when written directly or when none exists
  int Fd = -1;
  int Slot = -1;
  bool Direct = false;
  bool Published = false;
  int ErrorNumber = 0;
  std::unique_ptr<TFdOStream> Out;
};

// One file of an output: its name and what writes its contents.
struct TOutputFile {
  std::string Name;
  std::function<void(std::ostream&)> Write;
};

struct TWriteFailure {
  std::string Path;
  int Error = 0;
};

// Writes one file atomically; 0 or the errno of the failure.
int WriteOutputFile(const std::string& path, const std::function<void(std::ostream&)>& write);

// Creates `directory` when missing and writes each file into it; all of them are put in place only
// when every one was complete, otherwise none is. Returns what failed (empty when all went well).
std::vector<TWriteFailure> WriteDirectoryFiles(const std::string& directory,
                                               const std::vector<TOutputFile>& files);

// The file a write to `path` lands in: symlinks followed to the end, a dangling link giving the
// name it points to. 0 or the errno (ELOOP for a loop).
int ResolveDestination(const std::string& path, std::string& resolved);

// The name of a temporary beside `target`: ".NAME.necksim-XXXXXX.tmp", NAME shortened where the
// whole would be longer than a file name may be. `random` supplies the six characters.
std::string TemporaryName(const std::string& target, unsigned long long random);

// Creates an empty, registered temporary beside `target` (O_EXCL, mode 0666 less the umask).
// Returns the open descriptor (and sets path and slot), or -1 with errno set.
int CreateTemporary(const std::string& target, std::string& path, int& slot);

}  // namespace necksim
