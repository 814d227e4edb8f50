// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A results table being written through the atomic writer of io: a temporary beside the
// destination (its symlinks followed), put in place only when the table is complete (or closed
// with its "incomplete" line), so that a reader never sees half a table and a failed write leaves
// the previous file as it was. A device or pipe is written directly.

#include <cerrno>
#include <ostream>
#include <string>

#include "io/AtomicFile.h"

namespace necksim {

class TResultsFile {
 public:
  explicit TResultsFile(std::string path) : File(std::move(path)) { Opened = File.Open(); }

  // The table's stream; once the file failed or was finished, a stream that takes nothing.
  std::ostream& Stream() { return Opened && !Finished ? File.Stream() : Nothing; }
  // Opened, not yet published, and no write has failed so far.
  bool Good() const { return Opened && !Finished && static_cast<bool>(File.Stream()); }
  // Flushes and closes the temporary, checked, and puts it in place of the destination.
  bool Publish() {
    if (!Good()) return false;
    Finished = true;
    return File.Commit();
  }
  // The errno of the first failure, 0 when none. A failed write is finished here, which gives
  // the stream's own errno (the table is then abandoned: Publish() returns false).
  int Error() {
    if (File.Error() == 0 && Opened && !Finished && !File.Stream()) {
      Finished = true;
      File.Finish();
    }
    if (File.Error() != 0) return File.Error();
    return Opened ? 0 : EIO;
  }
  const std::string& Path() const { return File.Destination(); }

 private:
  mutable TAtomicFile File;  // Good() asks the stream's state
  bool Opened = false;
  bool Finished = false;
  std::ostream Nothing{nullptr};  // no buffer: every write fails and is dropped
};

}  // namespace necksim
