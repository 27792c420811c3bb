/*
 * Repeats system calls until a count of bytes is met, and gives a descriptor a single owner. The
 * four whole-transfer functions differ only in the Call they hand to transfer(), which loops over
 * call_once() and gives the outcome as an errno value. Fd marks an empty owner with -1.
 */
#include "host/system.h"

#include <unistd.h>

#include <cerrno>
#include <utility>

namespace dl::host::system {
namespace {

enum class Call { Read, Pread, Write, Pwrite };

// One call of the system; the writes only read from `bytes`.
ssize_t call_once(Call call, int fd, void* bytes, std::size_t count, std::uint64_t offset) {
  switch (call) {
    case Call::Read: return ::read(fd, bytes, count);
    case Call::Pread: return ::pread(fd, bytes, count, static_cast<off_t>(offset));
    case Call::Write: return ::write(fd, bytes, count);
    case Call::Pwrite: return ::pwrite(fd, bytes, count, static_cast<off_t>(offset));
  }
  return -1;
}

int transfer(Call call, int fd, void* bytes, std::size_t count, std::uint64_t offset,
             std::size_t* done) {
  std::size_t moved = 0;
  int error = 0;
  while (moved < count) {
    // With 100 bytes wanted and 60 moved by the first call, the second asks for 40 at bytes + 60
    // and offset + 60. Read and Write ignore the offset and go on from the descriptor's own
    // position.
    const ssize_t got =
        call_once(call, fd, static_cast<char*>(bytes) + moved, count - moved, offset + moved);
    if (got < 0) {
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    if (got == 0) {
      // A write that returns 0 sets no errno, and repeating it might never end.
      if (call == Call::Write || call == Call::Pwrite) error = ENOSPC;
      break;
    }
    moved += static_cast<std::size_t>(got);
  }
  if (done != nullptr) *done = moved;
  return error;
}

}  // namespace

Fd::~Fd() {
  if (fd_ >= 0) ::close(fd_);
}

Fd::Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

Fd& Fd::operator=(Fd&& other) noexcept {
  // Without this test a self-move would close the descriptor and still keep its number.
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

int Fd::release() noexcept { return std::exchange(fd_, -1); }

int Fd::close() noexcept {
  if (fd_ < 0) return 0;
  // fd_ is -1 before ::close runs, so the destructor cannot close a number that another open may
  // have been given since.
  if (::close(std::exchange(fd_, -1)) != 0 && errno != EINTR) return errno;
  return 0;
}

int read_whole(int fd, void* bytes, std::size_t count, std::size_t& done) noexcept {
  return transfer(Call::Read, fd, bytes, count, 0, &done);
}

int pread_whole(int fd, void* bytes, std::size_t count, std::uint64_t offset,
                std::size_t& done) noexcept {
  return transfer(Call::Pread, fd, bytes, count, offset, &done);
}

int write_whole(int fd, const void* bytes, std::size_t count, std::size_t* done) noexcept {
  return transfer(Call::Write, fd, const_cast<void*>(bytes), count, 0, done);
}

int pwrite_whole(int fd, const void* bytes, std::size_t count, std::uint64_t offset,
                 std::size_t* done) noexcept {
  return transfer(Call::Pwrite, fd, const_cast<void*>(bytes), count, offset, done);
}

}  // namespace dl::host::system
