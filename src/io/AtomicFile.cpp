// SPDX-License-Identifier: GPL-3.0-or-later
#include "io/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <filesystem>

#include "io/FdStream.h"
#include "io/OutputPath.h"
#include "io/OutputSignals.h"

namespace necksim {

namespace fs = std::filesystem;

namespace {
constexpr std::size_t FileNameMax = 255;  // NAME_MAX of every file system the program meets
constexpr int SymlinkHopMax = 40;         // as the kernel's own limit

// One state per thread: the points of a sweep write their files from several threads at once.
// The state's own address tells two threads apart that start in the same nanosecond.
unsigned long long NextRandom() {
  thread_local unsigned long long state = 0;
  if (state == 0) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    state = static_cast<unsigned long long>(now.tv_nsec) ^
            (static_cast<unsigned long long>(now.tv_sec) << 20) ^
            (static_cast<unsigned long long>(::getpid()) << 40) ^
            static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(&state)) ^
            0x9E3779B97F4A7C15ULL;
  }
  // xorshift64*: enough to make collisions between concurrent runs unlikely; O_EXCL decides.
  state ^= state >> 12;
  state ^= state << 25;
  state ^= state >> 27;
  return state * 2685821657736338717ULL;
}

// N for /proc/self/fd/N or /proc/PID/fd/N of this process, else -1.
int OwnDescriptor(const std::string& path) {
  const std::string self = "/proc/self/fd/", own = "/proc/" + std::to_string(::getpid()) + "/fd/";
  std::string_view number;
  for (const std::string& prefix : {self, own})
    if (path.starts_with(prefix)) number = std::string_view(path).substr(prefix.size());
  int fd = -1;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), fd);
  return number.empty() || error != std::errc() || end != number.data() + number.size() ? -1 : fd;
}

int CloseChecked(int fd) {
  if (::close(fd) == 0 || errno == EINTR) return 0;  // after EINTR Linux has closed it
  return errno;
}
}  // namespace

std::string TemporaryName(const std::string& target, unsigned long long random) {
  const fs::path path(target);
  std::string name = path.filename().string();
  const std::string prefix = ".", suffix = ".necksim-XXXXXX.tmp";
  const std::size_t room = FileNameMax - prefix.size() - suffix.size();
  if (name.size() > room) {
    name.resize(room);
    // Cut at a character boundary: the last, perhaps partial, UTF-8 sequence goes.
    const auto last = [&] { return static_cast<unsigned char>(name.back()); };
    while (!name.empty() && (last() & 0xC0) == 0x80) name.pop_back();
    if (!name.empty() && last() >= 0xC0) name.pop_back();
  }
  static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string letters(6, 'X');
  for (char& letter : letters) {
    letter = alphabet[random % 62];
    random /= 62;
  }
  const std::string file = prefix + name + ".necksim-" + letters + ".tmp";
  return path.has_parent_path() ? (path.parent_path() / file).string() : file;
}

int CreateTemporary(const std::string& target, std::string& path, int& slot) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string candidate = TemporaryName(target, NextRandom());
    TOutputSignalBlock block;  // a signal must find the file registered once it exists
    const int fd =
        ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd >= 0) {
      path = candidate;
      slot = RegisterTemporary(candidate.c_str());
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  errno = EEXIST;
  return -1;
}

int ResolveDestination(const std::string& path, std::string& resolved) {
  fs::path current(path);
  for (int hop = 0; hop <= SymlinkHopMax; ++hop) {
    std::error_code error;
    const fs::file_status status = fs::symlink_status(current, error);
    if (error && error != std::errc::no_such_file_or_directory) return error.value();
    if (!fs::is_symlink(status)) {
      resolved = current.string();
      return 0;
    }
    const fs::path link = fs::read_symlink(current, error);
    if (error) return error.value();
    const fs::path next = link.is_absolute() ? link : current.parent_path() / link;
    // A link of /proc/PID/fd to a pipe or socket names no file ("pipe:[1234]") yet opens: the
    // kernel's own link, written through as it is (/dev/stdout of a pipeline ends here).
    if (!fs::exists(fs::symlink_status(next, error)) && fs::exists(fs::status(current, error))) {
      resolved = current.string();
      return 0;
    }
    current = next;
  }
  return ELOOP;
}

TAtomicFile::TAtomicFile(std::string destination) : DestinationPath(std::move(destination)) {}

TAtomicFile::~TAtomicFile() {
  if (!Published) Discard();
}

bool TAtomicFile::Fail(int error) {
  if (ErrorNumber == 0) ErrorNumber = error;
  Discard();
  return false;
}

bool TAtomicFile::Open() {
  if (DestinationPath.empty()) return Fail(ENOENT);
  if (const int error = ResolveDestination(DestinationPath, Target); error != 0) return Fail(error);
  struct stat existing {};
  const bool exists = ::stat(Target.c_str(), &existing) == 0;
  if (!exists && errno != ENOENT) return Fail(errno);
  if (exists && S_ISDIR(existing.st_mode)) return Fail(EISDIR);
  if (exists && !S_ISREG(existing.st_mode)) {
    Direct = true;
    const int own = OwnDescriptor(Target);
    // Our own descriptor is written to as it is: a socket cannot be opened again by name.
    Fd = own >= 0 ? ::fcntl(own, F_DUPFD_CLOEXEC, 0)
                  : ::open(Target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (Fd < 0) return Fail(errno);
  } else {
    Fd = CreateTemporary(Target, Temporary, Slot);
    if (Fd < 0) return Fail(errno);
    if (exists) {
      if (::fchmod(Fd, existing.st_mode & 07777) != 0) return Fail(errno);
      // Keeping the owner is only possible for root; others keep their own file's owner anyway.
      if ((existing.st_uid != ::geteuid() || existing.st_gid != ::getegid()) &&
          ::fchown(Fd, existing.st_uid, existing.st_gid) != 0) {
        // not root: the new file is the writer's own, as after any save
      }
    }
  }
  Out = std::make_unique<TFdOStream>(Fd);
  return true;
}

std::ostream& TAtomicFile::Stream() {
  return *Out;
}

bool TAtomicFile::Finish() {
  if (Fd < 0) return Fail(ErrorNumber != 0 ? ErrorNumber : EBADF);
  const int written = FlushStream(*Out);
  Out.reset();
  const int closed = CloseChecked(Fd);
  Fd = -1;
  if (written != 0) return Fail(written);
  if (closed != 0) return Fail(closed);
  return true;
}

bool TAtomicFile::Publish() {
  if (ErrorNumber != 0) return false;
  if (!Direct) {
    TOutputSignalBlock block;
    if (WritesCancelled()) return Fail(EINTR);
    if (::rename(Temporary.c_str(), Target.c_str()) != 0) return Fail(errno);
    ReleaseTemporary(Slot);
    Slot = -1;
    Temporary.clear();
  }
  Published = true;
  return true;
}

void TAtomicFile::Discard() {
  Out.reset();
  if (Fd >= 0) {
    ::close(Fd);
    Fd = -1;
  }
  if (!Temporary.empty()) {
    TOutputSignalBlock block;
    ::unlink(Temporary.c_str());
    ReleaseTemporary(Slot);
    Slot = -1;
    Temporary.clear();
  }
}

int WriteOutputFile(const std::string& path, const std::function<void(std::ostream&)>& write) {
  TAtomicFile file(path);
  if (file.Open()) {
    write(file.Stream());
    file.Commit();
  }
  return file.Error();
}

std::vector<TWriteFailure> WriteDirectoryFiles(const std::string& directory,
                                               const std::vector<TOutputFile>& files) {
  if (const int error = CreateOutputDirectory(directory); error != 0) return {{directory, error}};
  std::vector<std::unique_ptr<TAtomicFile>> written;
  std::vector<TWriteFailure> failures;
  for (const TOutputFile& file : files) {
    auto atomic = std::make_unique<TAtomicFile>((fs::path(directory) / file.Name).string());
    if (atomic->Open()) {
      file.Write(atomic->Stream());
      atomic->Finish();
    }
    if (atomic->Error() != 0) failures.push_back({atomic->Destination(), atomic->Error()});
    written.push_back(std::move(atomic));
  }
  if (!failures.empty()) return failures;  // the destructors remove the finished temporaries
  for (auto& atomic : written)
    if (!atomic->Publish()) failures.push_back({atomic->Destination(), atomic->Error()});
  return failures;
}

}  // namespace necksim
