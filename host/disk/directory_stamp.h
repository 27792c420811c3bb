// What identifies a host directory's content at one moment, so that a caller
// that listed it can tell later that it is still as listed: the directory's
// device and inode (a directory renamed into its place is another), its size,
// and its modification and change times to the nanosecond. Adding, removing or
// renaming an entry sets both times to the time of the change.
//
// A time is only as fine as the file system's clock: two changes within one
// tick of it leave the same times. A stamp is therefore given only when the
// directory's modification time lies at least kTickAllowance before the
// moment of the stamp; then any later change sets a later time. A directory
// changed that recently has no stamp, and must be listed again (git's rule
// for its racily clean index entries):
//   mtime 10 s before now            => a stamp
//   mtime 0.5 s before now, or later => none
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

namespace dl::host {

struct DirectoryStamp {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t modified_seconds = 0;
  long modified_nanoseconds = 0;
  std::int64_t changed_seconds = 0;
  long changed_nanoseconds = 0;
  bool operator==(const DirectoryStamp&) const = default;
};

// Coarser than every clock of the file systems a drive is kept on (FAT keeps
// two seconds).
constexpr std::int64_t kTickAllowance = 2;

// The stamp of a directory whose status is `status`, taken at `now`.
std::optional<DirectoryStamp> stamp_of(const struct stat& status, const timespec& now);

// The directory at `path` as it is now; none when it cannot be looked at (its
// listing reports why) or was changed too recently.
std::optional<DirectoryStamp> stamp_directory(const std::string& path);
// The same of the directory open as `descriptor`.
std::optional<DirectoryStamp> stamp_directory(int descriptor);

}  // namespace dl::host
