// The boot sector of a FAT volume: where the volume keeps its FAT, its root
// directory and its clusters.
//
// A sector is taken as a FAT boot sector when it starts with a jump (0xEB or
// 0xE9) and its parameter block is sane:
//   bytes per sector 512, 1024, 2048 or 4096; sectors per cluster a power of
//   two, 1 to 128, and a cluster of at most 64 KiB; at least one reserved
//   sector and one FAT; a media byte 0xF0 or 0xF8-0xFF; a FAT size and a total
//   size above 0; room for at least one cluster after the FATs and the root
//   directory; FATs long enough for every cluster.
// The FAT type: a 16-bit FAT size of 0 means FAT32 (which then has no fixed
// root directory, and a root cluster inside the volume); otherwise fewer than
// 4085 clusters is FAT12 and fewer than 65525 is FAT16. The signature 0x55 0xAA
// is not required: diskettes of the first DOS versions lack it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace dl::host::fat {

enum class FatType { Fat12, Fat16, Fat32 };

// Offsets are in bytes from the start of the volume.
struct BootSector {
  FatType type = FatType::Fat12;
  std::uint32_t cluster_bytes = 0;
  std::uint32_t cluster_count = 0;  // data clusters, numbered 2 to cluster_count + 1
  std::uint64_t fat_offset = 0;     // the FAT in use
  std::uint64_t fat_bytes = 0;      // the length of one FAT
  std::uint64_t root_offset = 0;    // FAT12 and FAT16: the fixed root directory
  std::uint32_t root_entries = 0;   // FAT12 and FAT16
  std::uint32_t root_cluster = 0;   // FAT32
  std::uint64_t data_offset = 0;    // cluster 2
  std::uint64_t volume_bytes = 0;   // the whole volume, as the boot sector gives it
};

constexpr std::size_t kBootSectorBytes = 512;

// The volume that the first 512 bytes of a volume describe; none when they
// are no FAT boot sector.
std::optional<BootSector> parse_boot_sector(const std::uint8_t* sector);

}  // namespace dl::host::fat
