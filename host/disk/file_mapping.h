// The part of an open file that is mapped into memory, as the file that owns
// the mapping keeps it (host_file.h): a caller that holds it copies bytes in
// and out of the file without a call through the file, so a work file's
// record costs a bounds check and a guarded copy.
//
// Only the bytes before the file's end are reached through it, and only by
// guarded copies (guarded_copy.h). A copy that the mapping fails under marks
// the mapping failed and shows nothing from then on; the owner unmaps it at
// its next call, and its own read_at and write_at then do the copy again by
// pread or pwrite, which report what went wrong. So a caller that gets false
// does the same by the file's read_at or write_at, never in any other way.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/disk/guarded_copy.h"

namespace dl::host {

class FileMapping {
 public:
  // The file's bytes reached through the mapping: all of the file while it is
  // mapped, none otherwise.
  std::uint64_t length() const { return length_; }

  // Copies the `count` bytes at `offset` out of the file; false when they
  // are not all in the mapping or the mapping failed under the copy.
  bool read(std::uint64_t offset, std::uint8_t* bytes, std::size_t count) {
    if (!holds(offset, count)) return false;
    if (guarded_copy(bytes, start_ + offset, count)) return true;
    fail();
    return false;
  }
  // Copies `count` bytes into the file at `offset`, which are in the file
  // when it returns true; false as for read().
  bool write(std::uint64_t offset, const std::uint8_t* bytes, std::size_t count) {
    if (!holds(offset, count)) return false;
    if (guarded_copy(start_ + offset, bytes, count)) return true;
    fail();
    return false;
  }

  // For the owner: the mapping at `start` shows the file's first `length`
  // bytes; or it shows none.
  void show(std::uint8_t* start, std::uint64_t length) {
    start_ = start;
    length_ = length;
  }
  void hide() { show(nullptr, 0); }
  // A copy failed under the mapping since it was shown: it must be unmapped,
  // unused.
  bool failed() const { return failed_; }
  void clear_failure() { failed_ = false; }

 private:
  bool holds(std::uint64_t offset, std::size_t count) const {
    return count <= length_ && offset <= length_ - count;
  }
  void fail() {
    failed_ = true;
    hide();
  }

  std::uint8_t* start_ = nullptr;
  std::uint64_t length_ = 0;
  bool failed_ = false;
};

}  // namespace dl::host
