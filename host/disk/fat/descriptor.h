// A host file descriptor owned by one object: closed when the object goes, on
// every path out of the code that opened it.
#pragma once

#include <unistd.h>

#include <utility>

namespace dl::host::fat {

class Descriptor {
 public:
  // Takes `fd`, which may be -1 (an open that failed): nothing is closed then.
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  Descriptor& operator=(Descriptor&&) = delete;

  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace dl::host::fat
