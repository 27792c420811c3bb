// A FAT12, FAT16 or FAT32 volume inside a disk image, read-only: its cluster
// chains and its directories.
//
// Everything read is checked before it is trusted, so that a damaged image
// raises 72 "Disk Media Error" where the damage is met and never leads the
// reader outside the volume, round a loop for ever, or into a huge allocation:
//   a chain entry that is free, reserved, bad or names no cluster of the
//   volume => 72
//   a directory longer than 65536 entries (the most a FAT directory holds; a
//   chain that loops without an end entry reaches it) => 72
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/disk/fat/boot_sector.h"
#include "host/disk/fat/directory_entry.h"
#include "host/disk/fat/image_file.h"
#include "host/disk/fat/volume_location.h"

namespace dl::host::fat {

class FatVolume {
 public:
  // The volume of `partition` (volume_location.h) of the image at `path`.
  FatVolume(const std::string& path, int partition);

  const BootSector& boot() const { return location_.boot; }
  // The image file as it was when the volume was read from it.
  const ImageIdentity& identity() const { return image_.identity(); }

  // Whether `cluster` is one of the volume's data clusters.
  bool is_data_cluster(std::uint32_t cluster) const;
  // The cluster that follows `cluster` (a data cluster) in its chain, or 0
  // when the chain ends there.
  std::uint32_t next_cluster(std::uint32_t cluster);
  // The number of clusters in the chain that starts at data cluster `first`;
  // 72 when the chain loops.
  std::uint64_t chain_length(std::uint32_t first);
  // Reads `count` bytes at `offset` inside the run of consecutive data
  // clusters that starts at `first`, in one read of the image.
  void read_clusters(std::uint32_t first, std::uint32_t offset, std::uint8_t* bytes,
                     std::size_t count);

  // The entries of a directory in the order they are stored, up to its end
  // entry (which is not among them). `first_cluster` 0 is the root directory.
  std::vector<DirectoryEntry> read_directory(std::uint32_t first_cluster);

 private:
  // The bytes of the FAT in use at `offset`, `width` of them, little-endian.
  std::uint32_t fat_bytes_at(std::uint64_t offset, std::size_t width);

  ImageFile image_;
  VolumeLocation location_;
  // A window onto the FAT, so that walking a chain costs few reads.
  std::vector<std::uint8_t> fat_window_;
  std::uint64_t fat_window_offset_ = 0;
};

}  // namespace dl::host::fat
