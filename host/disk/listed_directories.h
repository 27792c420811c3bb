// The drive directories as the check of an output target read them at start
// (output_target.h), kept so that the drive scan's pass over a directory is
// not a second listing of it: the scan takes a directory's entries while its
// stamp (directory_stamp.h: device, inode, size, modification and change
// times) is the one taken before the check read it. Every entry made, removed
// or renamed sets the directory's times, and a directory changed too recently
// for its times to tell has no stamp and is not kept. Anything else, and the
// scan lists the directory itself. A link, or an entry the directory says
// nothing of, is looked at by the scan either way: only names and the kinds
// the directory gives are kept.
//
// A directory's entries are given once, to the drive's first scan; whatever
// the run does after that lists the directory as it is then.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

#include "host/disk/directory_stamp.h"
#include "host/disk/drive_map.h"

namespace dl::host {

// The entries of one directory, "." and ".." among them, in its own order: the
// records as getdents64() gave them (directory_records.h).
struct ListedEntries {
  std::vector<char> records;  // as new allocates: aligned for any record
};

class ListedDirectories {
 public:
  ListedDirectories() = default;
  ListedDirectories(const ListedDirectories&) = delete;
  ListedDirectories& operator=(const ListedDirectories&) = delete;

  // Begins keeping the entries of drive `letter`'s directory, open as
  // `directory` and not read yet; false when it is not kept (it is kept
  // already, or changed too recently to have a stamp).
  bool begin(char letter, int directory) noexcept;
  // The next `size` bytes of records of the listing begun; false when memory
  // ran out, and the listing is abandoned: keeping is only ever a saving.
  bool add(const char* records, std::size_t size) noexcept;
  // Keeps the listing begun, read to its end; abandon() drops it.
  void end() noexcept;
  void abandon() noexcept;

  // The entries of drive `letter`'s directory, now open as `directory`, when
  // they are as they were read; none else. Once given, they are no more kept.
  std::optional<ListedEntries> take(char letter, int directory);

 private:
  struct Kept {
    bool kept = false;
    DirectoryStamp stamp{};
    ListedEntries listed;
  };

  char listing_ = 0;  // the letter whose listing is begun, 0 for none
  std::array<Kept, kLastDrive - kFirstDrive + 1> drives_{};
};

}  // namespace dl::host
