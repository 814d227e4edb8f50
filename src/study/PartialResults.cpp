// SPDX-License-Identifier: GPL-3.0-or-later
#include "study/PartialResults.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <filesystem>
#include <fstream>

#include "io/FdStream.h"
#include "io/OutputPath.h"
#include "study/PartialScan.h"
#include "study/ResultsWriter.h"

namespace necksim {

namespace {
namespace fs = std::filesystem;

bool Exists(const std::string& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0;
}

// Removes `path`; 0 or the errno (none for a file that is not there).
int Remove(const std::string& path) {
  return ::unlink(path.c_str()) == 0 || errno == ENOENT ? 0 : errno;
}

// Makes the contents of the file at `path` (a directory too) durable; 0 or the errno.
int SyncPath(const std::string& path, bool directory) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (directory ? O_DIRECTORY : 0));
  if (fd < 0) return errno;
  const int error = (directory ? ::fsync(fd) : ::fdatasync(fd)) == 0 ? 0 : errno;
  ::close(fd);
  return error;
}

std::string DirectoryOf(const std::string& path) {
  const fs::path parent = fs::path(path).parent_path();
  return parent.empty() ? "." : parent.string();
}
}  // namespace

std::string TPartialResults::PartialPath(const std::string& table) {
  return table + ".partial";
}

std::string TPartialResults::IdentityPath(const std::string& table) {
  return table + ".partial.json";
}

std::string TPartialResults::LockPath(const std::string& table) {
  return table + ".partial.lock";
}

bool TPartialResults::KeepsPartial(const std::string& table) {
  return IsFileOrAbsent(table);
}

TPartialResults::TPartialResults(std::string table, TStudyIdentity identity)
    : Table(std::move(table)),
      Partial(PartialPath(Table)),
      IdentityFile(IdentityPath(Table)),
      LockFile(LockPath(Table)),
      Identity(std::move(identity)),
      File(Table) {}

TPartialResults::~TPartialResults() {
  Writer.reset();
  Out.reset();
  if (Fd >= 0) ::close(Fd);
  Unlock();
}

void TPartialResults::Lock() {
  if (LockFd >= 0) return;  // held already (a second Prepare)
  // A holder removes the lock file when it ends: a file opened just before that is not the one
  // at the name any more, and is given up for the new one.
  for (int attempt = 0; attempt < 16; ++attempt) {
    bool created = true;
    int fd = ::open(LockFile.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0 && errno == EEXIST) {
      created = false;
      fd = ::open(LockFile.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY);
      if (fd < 0 && errno == ENOENT) continue;
    }
    // No lock file can be made (a directory that cannot be written): the partial table cannot
    // be made either, and Open says so.
    if (fd < 0) return;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int error = errno;
      std::array<char, 32> text{};
      const ssize_t count = ::pread(fd, text.data(), text.size() - 1, 0);
      ::close(fd);
      if (error != EWOULDBLOCK) return;  // a file system without locks: unguarded, as before
      // The process id it holds, if its holder has written it yet.
      std::string holder(text.data(), static_cast<std::size_t>(std::max<ssize_t>(count, 0)));
      holder.resize(std::min(holder.size(), holder.find_first_not_of("0123456789")));
      throw TPartialBusy("'" + Table + "' is being written by another study" +
                         (holder.empty() ? std::string() : " (process " + holder + ")") +
                         ": wait for it to end, or write to another file");
    }
    struct stat held {};
    struct stat named {};
    if (::fstat(fd, &held) == 0 && ::stat(LockFile.c_str(), &named) == 0 &&
        held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
      LockFd = fd;
      OwnsLockFile = created;
      return;
    }
    ::close(fd);
  }
}

void TPartialResults::Unlock() {
  if (LockFd < 0) return;
  // Removed while still locked, so that no other study locks this file after it is gone.
  if (OwnsLockFile) ::unlink(LockFile.c_str());
  ::close(LockFd);
  LockFd = -1;
}

bool TPartialResults::Fail(const std::string& path, int error) {
  if (ErrorNumber == 0) {
    ErrorNumber = error != 0 ? error : EIO;
    Problem = path;
  }
  // The study writes nothing more: FILE is free for a resume at once, even while this object
  // lives on (a Python traceback that keeps it).
  Unlock();
  return false;
}

bool TPartialResults::Open(TStart start) {
  Prepare(start);
  return Open();
}

void TPartialResults::Prepare(TStart start) {
  Prepared = true;
  Direct = !KeepsPartial(Table);
  if (Direct && start == TStart::Resume)
    throw TPartialMismatch("'" + Table +
                           "' is not a regular file: a study written to it cannot be resumed");
  if (Direct) return;
  Lock();
  if (start == TStart::Fresh) return;
  try {
    CheckPartial();
  } catch (...) {
    Unlock();  // refused: the lock as it was found
    throw;
  }
}

void TPartialResults::CheckPartial() {
  const bool partial = Exists(Partial), identity = Exists(IdentityFile);
  How = partial ? TOpened::Resumed : TOpened::NothingToResume;
  if (!partial) return;
  if (!identity)
    throw TPartialMismatch("'" + Partial + "' has no '" + IdentityFile +
                           "' beside it, which would say what study it belongs to");
  std::ifstream identityIn(IdentityFile, std::ios::binary);
  TStudyIdentity kept;
  try {
    if (!identityIn) throw std::invalid_argument("cannot be read");
    kept = ReadStudyIdentity(identityIn);
  } catch (const std::invalid_argument& error) {
    throw TPartialMismatch("'" + IdentityFile + "' " + error.what());
  }
  if (const std::string difference = StudyDifference(kept, Identity); !difference.empty())
    throw TPartialMismatch("'" + Partial + "' belongs to another study: " + difference);
  std::ifstream in(Partial, std::ios::binary);
  if (!in) throw TPartialMismatch("'" + Partial + "' cannot be read");
  try {
    Scan = std::make_unique<TPartialScan>(ScanPartialTable(in, Identity));
  } catch (const TPartialMismatch& error) {
    throw TPartialMismatch("'" + Partial + "': " + error.what());
  }
  if (in.bad()) throw TPartialMismatch("'" + Partial + "' could not be read to its end");
}

bool TPartialResults::Open() {
  if (!Prepared) Prepare(TStart::Fresh);
  if (!Direct) {
    OwnsLockFile = true;  // the study starts: its lock file goes when it ends
    if (LockFd >= 0) {
      // Who holds it, for the message of a study refused meanwhile.
      const std::string holder = std::to_string(::getpid()) + "\n";
      if (::ftruncate(LockFd, 0) != 0 ||
          ::pwrite(LockFd, holder.data(), holder.size(), 0) != static_cast<ssize_t>(holder.size()))
        return Fail(LockFile, errno);
    }
    // FILE's temporary is made only at the end, so that a killed study leaves none behind.
    if (const int error = CheckOutputFile(Table); error != 0) return Fail(Table, error);
    return Scan ? TakeUp(*Scan) : StartFresh();
  }
  if (!File.Open()) return Fail(Table, File.Error());
  Writer = MakeResultsWriter(Identity.Format, Identity.Columns, File.Stream());
  Writer->Header();
  const int error = FlushStream(File.Stream());
  return error == 0 || Fail(Table, error);
}

bool TPartialResults::StartFresh() {
  if (How == TOpened::New && Exists(Partial)) How = TOpened::ReplacedEarlier;
  // The old rows go before the new identity comes, so that the two never meet.
  if (const int error = Remove(Partial); error != 0) return Fail(Partial, error);
  if (const int error = Remove(IdentityFile); error != 0) return Fail(IdentityFile, error);
  const int written = WriteOutputFile(IdentityFile, [&](std::ostream& out) {
    WriteStudyIdentity(Identity, fs::path(Table).filename().string(), out);
  });
  if (written != 0) return Fail(IdentityFile, written);
  Fd = ::open(Partial.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
  if (Fd < 0) return Fail(Partial, errno);
  Out = std::make_unique<TFdOStream>(Fd);
  Writer = MakeResultsWriter(Identity.Format, Identity.Columns, *Out);
  Writer->Header();
  if (const int error = FlushStream(*Out); error != 0) return Fail(Partial, error);
  LastSync = std::chrono::steady_clock::now();
  return true;
}

bool TPartialResults::TakeUp(const TPartialScan& scan) {
  Fd = ::open(Partial.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY);
  if (Fd < 0) return Fail(Partial, errno);
  if (::ftruncate(Fd, static_cast<off_t>(scan.Bytes)) != 0 || ::lseek(Fd, 0, SEEK_END) < 0)
    return Fail(Partial, errno);
  Out = std::make_unique<TFdOStream>(Fd);
  Writer = MakeResultsWriter(Identity.Format, Identity.Columns, *Out);
  if (!scan.HeaderKept) {
    Writer->Header();
    if (const int error = FlushStream(*Out); error != 0) return Fail(Partial, error);
  }
  KeptRuns = DoneRuns = scan.Runs;
  KeptFailedRuns = scan.FailedRuns;
  LastSync = std::chrono::steady_clock::now();
  return true;
}

bool TPartialResults::SyncDue() const {
  return std::chrono::steady_clock::now() - LastSync >= PartialSyncInterval;
}

bool TPartialResults::Sync() {
  if (::fdatasync(Fd) != 0) return Fail(Partial, errno);
  // The first time also the identity and the names of both files.
  if (!Synced) {
    if (const int error = SyncPath(IdentityFile, false); error != 0)
      return Fail(IdentityFile, error);
    if (const int error = SyncPath(DirectoryOf(Partial), true); error != 0)
      return Fail(DirectoryOf(Partial), error);
    Synced = true;
  }
  LastSync = std::chrono::steady_clock::now();
  return true;
}

bool TPartialResults::Append(const std::vector<TResultRow>& rows) {
  if (!Good()) return false;
  std::ostream& out = Direct ? File.Stream() : *Out;
  for (const TResultRow& row : rows) Writer->Row(row);
  if (const int error = FlushStream(out); error != 0) return Fail(Direct ? Table : Partial, error);
  ++DoneRuns;
  return Direct || !SyncDue() || Sync();
}

bool TPartialResults::CopyPartial(std::ostream& out) {
  std::vector<char> buffer(1 << 20);
  for (off_t at = 0;;) {
    const ssize_t count = ::pread(Fd, buffer.data(), buffer.size(), at);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return Fail(Partial, errno);
    if (count == 0) return true;
    out.write(buffer.data(), count);
    at += count;
  }
}

bool TPartialResults::Finish() {
  if (!Good()) return false;
  Finished = true;
  const bool complete = DoneRuns == Total();
  if (Direct) {
    if (!complete) Writer->Incomplete(DoneRuns, Total());
    Writer->Finish();
    return File.Commit() || Fail(Table, File.Error());
  }
  if (const int error = FlushStream(*Out); error != 0) return Fail(Partial, error);
  // As after a run: what the last interval wrote is synced, the partial table when it stays, the
  // table that replaces it when the study is complete.
  const bool due = SyncDue();
  if (!complete && due && !Sync()) return false;
  if (!File.Open()) return Fail(Table, File.Error());
  if (!CopyPartial(File.Stream())) return false;
  if (!complete)
    MakeResultsWriter(Identity.Format, Identity.Columns, File.Stream())
        ->Incomplete(DoneRuns, Total());
  if (!File.Commit()) return Fail(Table, File.Error());
  if (!complete) {
    Unlock();
    return true;
  }
  // The table is durable before the rows' only synced copy goes (a study that never synced has
  // none: its rows were only ever as durable as the last interval's).
  std::string target;
  if ((due || Synced) && ResolveDestination(Table, target) == 0) {
    if (const int error = SyncPath(target, false); error != 0) return Fail(target, error);
    if (const int error = SyncPath(DirectoryOf(target), true); error != 0)
      return Fail(DirectoryOf(target), error);
  }
  Writer.reset();
  Out.reset();
  ::close(Fd);
  Fd = -1;
  Remove(Partial);
  Remove(IdentityFile);
  Unlock();
  return true;
}

}  // namespace necksim
