// An open file of a directory drive, read and written at byte offsets.
//
// A file opened for writing is also mapped (shared, so the mapping is the file
// itself: every byte read is the file's byte at that moment, every byte stored
// is in the file when the call returns, and nothing is held back). Reads and
// writes inside the file then cost no system call, which keeps the work file's
// record I/O cheap from its first byte on.
//
// The mapping is reserved larger than the file, so that the file grows into it
// without being mapped again; only the bytes before the file's end are ever
// touched through it (a page past the end has nothing behind it). The file
// itself never grows ahead of what is written: a write that reaches past the
// end always goes through pwrite, which extends the file by exactly those
// bytes and reports a full disk. When the file outgrows the reservation, the
// reservation is doubled. A copy that the mapping fails under (a page without
// disk space behind it, a medium fault) is done again by pread or pwrite,
// which report it.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "host/disk/disk.h"
#include "host/disk/file_mapping.h"
#include "host/signals/signal_tail.h"
#include "host/system.h"

namespace dl::host {

// Whether a file's bytes are also reached through a shared mapping.
enum class Mapping { None, Shared };

class HostFile : public BlockFile {
 public:
  // `descriptor` is open on a regular file; Mapping::Shared needs it open for
  // reading and writing.
  HostFile(system::Fd descriptor, Mapping mapping);
  // A file open for reading alone, unmapped, whose size the caller has just
  // seen.
  HostFile(system::Fd descriptor, std::uint64_t size);
  ~HostFile() override;
  HostFile(const HostFile&) = delete;
  HostFile& operator=(const HostFile&) = delete;

  std::size_t read_at(std::uint64_t offset, std::uint8_t* bytes, std::size_t count) override;
  void write_at(std::uint64_t offset, const std::uint8_t* bytes, std::size_t count) override;
  // Only this program writes the files it has open, so the size it has seen
  // is the file's size.
  std::uint64_t size() override { return size_; }
  // Its modification time, in the local time zone.
  std::optional<FileDate> date() override;
  void set_signal_end(std::uint64_t offset, const std::uint8_t* held, std::size_t held_count,
                      const std::uint8_t* bytes, std::size_t count) override;
  // Disk blocks allocated past the end, so that no write inside them can find
  // the disk full; a file size limit that the bytes would pass is no room.
  bool make_room(std::uint64_t offset, std::size_t count) override;
  // Null unless the file was mapped when it was opened.
  FileMapping* mapping() override { return mapped_ != nullptr ? &mapping_ : nullptr; }
  void close() override;

 private:
  // Kept out of the copies of read_at and write_at, which run for every record.
  [[gnu::noinline]] std::size_t pread_at(std::uint64_t offset, std::uint8_t* bytes,
                                         std::size_t count);
  [[gnu::noinline]] void pwrite_at(std::uint64_t offset, const std::uint8_t* bytes,
                                   std::size_t count);
  std::uint64_t stat_size();
  // Maps (or maps again) `length` bytes from the file's start, whole pages.
  // Where the file system cannot map, or no address space is left, every
  // access goes to pread and pwrite from then on.
  void reserve(std::uint64_t length);
  void unmap();
  // Cutting the file at its own length frees the blocks that make_room took
  // past it and the writes did not reach. The length is asked of the host: a
  // write that failed may have left part of its bytes, and they stay.
  void give_back_room();

  system::Fd descriptor_;
  std::unique_ptr<SignalTail> tail_;  // goes before the descriptor is closed
  std::uint64_t size_ = 0;
  std::uint8_t* mapped_ = nullptr;  // null: reached by system calls only
  std::uint64_t reserved_ = 0;
  FileMapping mapping_;         // the first size_ bytes of mapped_, while it is there
  std::uint64_t room_end_ = 0;  // make_room's blocks reach this far
};

// The day of a file's last change in the local time zone, as a drive's file
// gives it; none when the time cannot be told as a day.
std::optional<FileDate> local_date_of(const struct stat& status);

}  // namespace dl::host
