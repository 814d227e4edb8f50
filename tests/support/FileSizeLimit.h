// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A file-size limit for the test's own process, SIGXFSZ ignored: every write past it fails with
// EFBIG, as on a full disk. Root writes everywhere, so this is how a test run as root meets a file
// that cannot be written.

#include <signal.h>
#include <sys/resource.h>

namespace necksim::support {

class TFileSizeLimit {
 public:
  explicit TFileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &Saved);
    Previous = ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = Saved;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~TFileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &Saved);
    ::signal(SIGXFSZ, Previous);
  }
  TFileSizeLimit(const TFileSizeLimit&) = delete;
  TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

 private:
  rlimit Saved{};
  sighandler_t Previous;
};

}  // namespace necksim::support
