/*
 * Takes the lock within the constructor: it works out whether the path means an image or a
 * directory, opens that read-only, and tries flock without waiting. The outcome is left in state_,
 * and the lock lasts while the descriptor in fd_ stays open.
 */
#include "host/disk/drive_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "host/disk/fat/image_location.h"

namespace dl::host {

DriveLock::DriveLock(const std::string& drive_path) {
  fat::DriveTarget target = fat::drive_target(drive_path);
  const bool image = target.kind == fat::DriveKind::Image;
  where_ = image ? target.image.image : drive_path;
  if (char* resolved = ::realpath(where_.c_str(), nullptr)) {
    where_ = resolved;
    std::free(resolved);
  }
  // O_NONBLOCK: a FIFO put in an image's place does not hold the open up.
  fd_ = system::Fd(
      ::open(where_.c_str(), O_RDONLY | (image ? O_NONBLOCK : O_DIRECTORY) | O_CLOEXEC | O_NOCTTY));
  if (!fd_.is_open()) {
    state_ = errno == ENOENT || errno == ENOTDIR ? State::Missing : State::NotLocked;
    reason_ = std::strerror(errno);
    return;
  }
  int locked = -1;
  do {
    // A lock held elsewhere fails at once with EWOULDBLOCK; only a call interrupted by a signal is
    // repeated.
    locked = ::flock(fd_.get(), LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  if (locked == 0) {
    state_ = State::Held;
  } else if (errno == EWOULDBLOCK) {
    state_ = State::InUse;
  } else {
    reason_ = std::strerror(errno);
  }
}

}  // namespace dl::host
