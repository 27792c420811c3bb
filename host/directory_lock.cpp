/*
 * Resolves the directory's path for messages, then tries an exclusive flock on its descriptor
 * without waiting; the destructor closes that descriptor.
 */
#include "host/directory_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace dl::host {

DirectoryLock::DirectoryLock(const std::string& directory) : where_(directory) {
  if (char* resolved = ::realpath(directory.c_str(), nullptr)) {
    where_ = resolved;
    std::free(resolved);
  }
  fd_ = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
  if (fd_ < 0) return;
  int locked = -1;
  do {
    locked = ::flock(fd_, LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  if (locked == 0) {
    state_ = State::Held;
  } else if (errno == EWOULDBLOCK) {
    // Any other flock error, like a failed open above, leaves state_ at NotLocked.
    state_ = State::InUse;
  }
}

DirectoryLock::~DirectoryLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace dl::host
