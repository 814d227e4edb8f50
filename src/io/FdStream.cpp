// SPDX-License-Identifier: GPL-3.0-or-later
#include "io/FdStream.h"

#include <unistd.h>

#include <cerrno>

#include "io/OutputSignals.h"

namespace necksim {

namespace {
// Collects stream output in a 64 KiB buffer and passes it to a file descriptor, remembering the
// first error. Small pieces are copied into the buffer, while a full buffer, a sync or an
// oversized piece leads through Flush to WriteAll, the one place that calls write. Once FirstError
// is set, WriteAll refuses further work, so FlushStream can still report the original cause at the
// end.
constexpr std::size_t BufferSize = 1 << 16;
}

TFdStreamBuf::TFdStreamBuf(int fd) : Fd(fd), Buffer(BufferSize) {
  setp(Buffer.data(), Buffer.data() + Buffer.size());
}

TFdStreamBuf::~TFdStreamBuf() {
  Flush();
}

bool TFdStreamBuf::WriteAll(const char* data, std::size_t size) {
  if (FirstError != 0) return false;
  while (size > 0) {
    if (WritesCancelled()) {
      FirstError = EINTR;
      return false;
    }
    const ssize_t written = ::write(Fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;  // the loop asks whether the interrupt cancelled the writes
      FirstError = errno;
      return false;
    }
    // write may accept fewer bytes than asked; the loop goes on with the rest.
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

bool TFdStreamBuf::Flush() {
  const std::size_t pending = static_cast<std::size_t>(pptr() - pbase());
  const bool written = WriteAll(pbase(), pending);
  // The buffer is emptied even after a failure, so unwritten bytes are dropped, not retried.
  setp(Buffer.data(), Buffer.data() + Buffer.size());
  return written && FirstError == 0;
}

TFdStreamBuf::int_type TFdStreamBuf::overflow(int_type c) {
  if (!Flush()) return traits_type::eof();
  // An eof argument asks for a flush with no character to store.
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

int TFdStreamBuf::sync() {
  return Flush() ? 0 : -1;
}

std::streamsize TFdStreamBuf::xsputn(const char* data, std::streamsize size) {
  if (FirstError != 0) return 0;
  const auto room = epptr() - pptr();
  if (size <= room) {
    traits_type::copy(pptr(), data, static_cast<std::size_t>(size));
    pbump(static_cast<int>(size));
    return size;
  }
  // Buffered bytes must go out first to keep the order; the large piece then bypasses the buffer.
  if (!Flush() || !WriteAll(data, static_cast<std::size_t>(size))) return 0;
  return size;
}

int FlushStream(std::ostream& out) {
  out.flush();
  if (auto* buffer = dynamic_cast<TFdStreamBuf*>(out.rdbuf())) {
    // out.flush() may skip a stream already marked bad, so the buffer is asked directly.
    buffer->Flush();
    if (buffer->Error() != 0) return buffer->Error();
  }
  return out ? 0 : EIO;
}

}  // namespace necksim
