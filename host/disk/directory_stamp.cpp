/*
 * Turns a directory's status and the current time into a stamp, or into none when its modification
 * time is too recent to set a later change apart. Both forms of stamp_directory() differ only in
 * how they fetch the status: stamp_now() reads the clock, calls them for the status, and leaves
 * the decision to stamp_of().
 */
#include "host/disk/directory_stamp.h"

namespace dl::host {

std::optional<DirectoryStamp> stamp_of(const struct stat& status, const timespec& now) {
  if (!S_ISDIR(status.st_mode)) return std::nullopt;
  const timespec& modified = status.st_mtim;
  const std::int64_t settled = modified.tv_sec + kTickAllowance;
  // The nanoseconds decide when the seconds are equal: modified at 8.5 s gives settled 10, so now
  // at 10.4 s yields no stamp and now at 10.5 s yields one. A modification time in the future
  // yields none either.
  if (settled > now.tv_sec || (settled == now.tv_sec && modified.tv_nsec > now.tv_nsec)) {
    return std::nullopt;
  }
  return DirectoryStamp{.device = static_cast<std::uint64_t>(status.st_dev),
                        .inode = static_cast<std::uint64_t>(status.st_ino),
                        .size = static_cast<std::int64_t>(status.st_size),
                        .modified_seconds = status.st_mtim.tv_sec,
                        .modified_nanoseconds = status.st_mtim.tv_nsec,
                        .changed_seconds = status.st_ctim.tv_sec,
                        .changed_nanoseconds = status.st_ctim.tv_nsec};
}

namespace {

// `look` fills in the directory's status, true when it could.
template <typename Look>
std::optional<DirectoryStamp> stamp_now(Look look) {
  // The moment first: a change after it sets times no earlier than it.
  timespec now{};
  if (::clock_gettime(CLOCK_REALTIME, &now) != 0) return std::nullopt;
  struct stat status {};
  if (!look(status)) return std::nullopt;
  return stamp_of(status, now);
}

}  // namespace

std::optional<DirectoryStamp> stamp_directory(const std::string& path) {
  return stamp_now([&](struct stat& status) { return ::stat(path.c_str(), &status) == 0; });
}

std::optional<DirectoryStamp> stamp_directory(int descriptor) {
  return stamp_now([&](struct stat& status) { return ::fstat(descriptor, &status) == 0; });
}

}  // namespace dl::host
