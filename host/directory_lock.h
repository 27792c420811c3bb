// One run per drive C: an exclusive lock on the drive's directory itself
// (flock on the directory, so no lock file appears on any drive), held for as
// long as the lock lives. The descriptor is not passed on to a spooler.
//
//   the lock is taken                          => Held
//   another process holds it                   => InUse
//   the directory cannot be opened, or its file system has no flock
//                                              => NotLocked: the run goes on
//                                                 without, and a directory that is
//                                                 not there fails where the run
//                                                 first uses it
#pragma once

#include <string>

namespace dl::host {

class DirectoryLock {
 public:
  enum class State { Held, InUse, NotLocked };

  explicit DirectoryLock(const std::string& directory);
  ~DirectoryLock();
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;

  State state() const { return state_; }
  // The directory as an absolute path with no links in it, for messages; the
  // path as given when that cannot be known.
  const std::string& where() const { return where_; }

 private:
  int fd_ = -1;
  State state_ = State::NotLocked;
  std::string where_;
};

}  // namespace dl::host
