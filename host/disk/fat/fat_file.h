// A file of a FAT volume, open for reading: its cluster chain, bounded by the
// size its directory entry gives. A read takes each run of clusters that follow
// one another on the volume in one read of the image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "host/disk/disk.h"
#include "host/disk/fat/directory_entry.h"
#include "host/disk/fat/fat_volume.h"

namespace dl::host::fat {

class FatFile : public BlockFile {
 public:
  // Walks the whole chain first: a chain that is shorter than the size, that
  // leaves the volume or that loops raises 72 here, at the open. A chain
  // longer than the size needs is read as DOS reads it, up to the size.
  FatFile(std::shared_ptr<FatVolume> volume, const DirectoryEntry& entry);

  std::size_t read_at(std::uint64_t offset, std::uint8_t* bytes, std::size_t count) override;
  // Nothing is written to an image: 70 "Disk Write Protect".
  void write_at(std::uint64_t offset, const std::uint8_t* bytes, std::size_t count) override;
  std::uint64_t size() override { return size_; }
  // The entry's date; none when it holds no day of the calendar.
  std::optional<FileDate> date() override;
  void close() override {}

 private:
  // Moves the cursor to the cluster that holds byte `offset` of the file.
  void seek_cluster(std::uint64_t offset);

  std::shared_ptr<FatVolume> volume_;
  std::uint32_t first_cluster_;
  std::uint32_t size_;
  std::uint16_t date_;
  // Where the last read ended: reading on from there walks no chain again.
  std::uint64_t cursor_index_ = 0;  // which cluster of the file
  std::uint32_t cursor_cluster_;    // its number
};

}  // namespace dl::host::fat
