// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An output stream over a file descriptor whose every write is checked: the first failure is
// kept as its errno (a full disk, a file-size limit, a closed standard output), the stream goes
// bad and writes nothing more. A SIGINT in the output phase (see OutputSignals.h) fails it with
// EINTR.

#include <ostream>
#include <streambuf>
#include <vector>

namespace necksim {

class TFdStreamBuf final : public std::streambuf {
 public:
  explicit TFdStreamBuf(int fd);
  ~TFdStreamBuf() override;  // flushes what is buffered; the descriptor is not closed

  // Writes what is buffered; false (and Error() set) when anything failed so far.
  bool Flush();
  int Error() const { return FirstError; }

 protected:
  int_type overflow(int_type c) override;
  int sync() override;
  std::streamsize xsputn(const char* data, std::streamsize size) override;

 private:
  bool WriteAll(const char* data, std::size_t size);
  int Fd;
  int FirstError = 0;
  std::vector<char> Buffer;
};

class TFdOStream final : public std::ostream {
 public:
  explicit TFdOStream(int fd) : std::ostream(nullptr), Buf(fd) { rdbuf(&Buf); }
  TFdStreamBuf& Buffer() { return Buf; }

 private:
  TFdStreamBuf Buf;
};

// Flushes `out` and returns 0 or the errno of its first failed write (EIO where the stream does
// not say).
int FlushStream(std::ostream& out);

}  // namespace necksim
