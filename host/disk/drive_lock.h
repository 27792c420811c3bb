// One run per drive C: an exclusive lock on what the drive is, held for as
// long as the lock lives: flock on the drive's directory itself, so no lock
// file appears on any drive, or for an image drive on the image file (any
// partition or directory of it). The descriptor is not passed on to a spooler.
//
//   the lock is taken                          => Held
//   another process holds it                   => InUse
//   the directory or image is not there        => Missing: not locked, and the
//                                                 run fails where it first uses
//                                                 the drive
//   it cannot be opened (no read permission), or its file system has no flock
//                                              => NotLocked: the run goes on
//                                                 without; reason() says why
#pragma once

#include <string>

#include "host/system.h"

namespace dl::host {

class DriveLock {
 public:
  enum class State { Held, InUse, Missing, NotLocked };

  // `drive_path` as the drive map holds it: a directory, an image, or an
  // image with a selector after an "@" (fat/image_location.h).
  explicit DriveLock(const std::string& drive_path);
  DriveLock(const DriveLock&) = delete;
  DriveLock& operator=(const DriveLock&) = delete;

  State state() const { return state_; }
  // The directory or image file as an absolute path with no links in it, for
  // messages; the path as given when that cannot be known.
  const std::string& where() const { return where_; }
  // NotLocked: the system's text for what failed, such as "Permission denied".
  const std::string& reason() const { return reason_; }

 private:
  system::Fd fd_;
  State state_ = State::NotLocked;
  std::string where_;
  std::string reason_;
};

}  // namespace dl::host
