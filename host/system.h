// The system calls that many rooms of host/ make, each written once: a
// descriptor owned by one object, and reads and writes that go on until every
// byte is moved.
//
// Every function here is async-signal-safe: it allocates nothing, takes no
// lock and calls only read, write, pread, pwrite and close, so a fatal-signal
// cleanup may call it (saving errno around it, as a handler must).
#pragma once

#include <cstddef>
#include <cstdint>

namespace dl::host::system {

// A host file descriptor owned by one object: closed when the object goes, on
// every path out of the code that opened it. Moves, never copies.
class Fd {
 public:
  Fd() = default;
  // Takes `fd`, which may be -1 (an open that failed): nothing is closed then.
  explicit Fd(int fd) noexcept : fd_(fd) {}
  ~Fd();
  Fd(Fd&& other) noexcept;
  Fd& operator=(Fd&& other) noexcept;
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;

  int get() const noexcept { return fd_; }
  bool is_open() const noexcept { return fd_ >= 0; }
  // Gives the descriptor up without closing it; the owner holds -1 after.
  int release() noexcept;
  // Closes the descriptor now; 0, or the errno of a close that reports a
  // failure (bytes the host could not keep). EINTR is no failure: on Linux the
  // descriptor is gone then too. The owner holds -1 after, whatever it gives.
  int close() noexcept;

 private:
  int fd_ = -1;
};

// Whole transfers. Each call is repeated after EINTR and after a short
// transfer, from where the last one ended, until `count` bytes are moved:
//   every byte moved                         => 0
//   a call fails                             => its errno, the bytes before it moved
//   a read or pread reaches the end of file  => 0, with fewer bytes in `done`
//   a write or pwrite moves no byte          => ENOSPC, as a full disk: the
//                                               host takes no more
// A descriptor opened with O_NONBLOCK that is full gives EAGAIN. `done`, when
// given, is the number of bytes moved either way; the reads need it, as the end
// of file is no failure.
int read_whole(int fd, void* bytes, std::size_t count, std::size_t& done) noexcept;
int pread_whole(int fd, void* bytes, std::size_t count, std::uint64_t offset,
                std::size_t& done) noexcept;
int write_whole(int fd, const void* bytes, std::size_t count, std::size_t* done = nullptr) noexcept;
int pwrite_whole(int fd, const void* bytes, std::size_t count, std::uint64_t offset,
                 std::size_t* done = nullptr) noexcept;

}  // namespace dl::host::system
