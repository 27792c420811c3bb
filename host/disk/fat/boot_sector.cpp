/*
 * Turns the first 512 bytes of a volume into byte offsets and counts that the rest of the FAT code
 * can use without checking them again. The fields are read raw, then tested in an order that lets
 * each later step rely on the earlier ones: sizes before divisions, the data area's start before
 * the cluster count, the cluster count before the FAT type. A failed test gives no volume, and a
 * BootSector leaves here only when it is complete.
 */
#include "host/disk/fat/boot_sector.h"

#include "host/disk/fat/little_endian.h"

namespace dl::host::fat {
namespace {

constexpr std::uint32_t kMaxClusterBytes = 64 * 1024;
constexpr std::uint32_t kFat12Limit = 4085;
constexpr std::uint32_t kFat16Limit = 65525;
// FAT32 entries hold 28 bits, and the top values are markers.
constexpr std::uint32_t kFat32Limit = 0x0FFFFFF5;

// Zero is refused explicitly, because 0 & (0 - 1) is 0 and would pass the bit test; the divisions
// by sector and cluster size depend on this.
bool is_power_of_two(std::uint32_t value) { return value != 0 && (value & (value - 1)) == 0; }

}  // namespace

std::optional<BootSector> parse_boot_sector(const std::uint8_t* sector) {
  if (sector[0] != 0xEB && sector[0] != 0xE9) return std::nullopt;
  const std::uint32_t bytes_per_sector = u16(sector, 11);
  const std::uint32_t sectors_per_cluster = sector[13];
  const std::uint32_t reserved_sectors = u16(sector, 14);
  const std::uint32_t fat_copies = sector[16];
  const std::uint32_t root_entries = u16(sector, 17);
  const std::uint32_t media = sector[21];
  const std::uint32_t fat16_sectors = u16(sector, 22);
  // The 16-bit total wins when it is set, and 0 sends the reader to the 32-bit field. The result
  // is 64 bits wide so that the products with the sector size further down cannot wrap.
  const std::uint64_t total_sectors = u16(sector, 19) != 0 ? u16(sector, 19) : u32(sector, 32);

  if (bytes_per_sector < 512 || bytes_per_sector > 4096 || !is_power_of_two(bytes_per_sector)) {
    return std::nullopt;
  }
  if (sectors_per_cluster > 128 || !is_power_of_two(sectors_per_cluster)) return std::nullopt;
  if (bytes_per_sector * sectors_per_cluster > kMaxClusterBytes) return std::nullopt;
  if (reserved_sectors == 0 || fat_copies == 0 || total_sectors == 0) return std::nullopt;
  if (media != 0xF0 && media < 0xF8) return std::nullopt;

  const bool fat32 = fat16_sectors == 0;
  const std::uint64_t fat_sectors = fat32 ? u32(sector, 36) : fat16_sectors;
  if (fat_sectors == 0) return std::nullopt;
  if (fat32 != (root_entries == 0)) return std::nullopt;

  // Rounded up to whole sectors: 224 entries of 32 bytes are 7168 bytes, which is 14 sectors of
  // 512.
  const std::uint64_t root_sectors =
      (std::uint64_t{root_entries} * 32 + bytes_per_sector - 1) / bytes_per_sector;
  const std::uint64_t data_sector = reserved_sectors + fat_copies * fat_sectors + root_sectors;
  // Keeps the subtraction below from wrapping. With 2880 sectors, 1 reserved, two FATs of 9 and 14
  // root sectors, the data starts at sector 33 and 2847 one-sector clusters remain.
  if (data_sector >= total_sectors) return std::nullopt;
  const std::uint64_t clusters = (total_sectors - data_sector) / sectors_per_cluster;
  if (clusters == 0) return std::nullopt;

  BootSector boot;
  if (fat32) {
    // This limit also lets the narrowing to 32 bits below, and cluster_count + 1, go without
    // overflow.
    if (clusters >= kFat32Limit) return std::nullopt;
    boot.type = FatType::Fat32;
  } else {
    boot.type = clusters < kFat12Limit ? FatType::Fat12 : FatType::Fat16;
    if (clusters >= kFat16Limit) return std::nullopt;
  }
  boot.cluster_count = static_cast<std::uint32_t>(clusters);
  boot.cluster_bytes = bytes_per_sector * sectors_per_cluster;
  boot.fat_bytes = fat_sectors * bytes_per_sector;

  // Every cluster, and the two reserved entries before them, needs its entry.
  const std::uint64_t entries = clusters + 2;
  // A FAT12 entry takes a byte and a half, rounded up at the end: 2847 clusters need 2849 entries,
  // so 4274 bytes, and a FAT of 9 sectors (4608 bytes) is long enough.
  const std::uint64_t needed_fat_bytes = boot.type == FatType::Fat12   ? (entries * 3 + 1) / 2
                                         : boot.type == FatType::Fat16 ? entries * 2
                                                                       : entries * 4;
  if (boot.fat_bytes < needed_fat_bytes) return std::nullopt;

  std::uint32_t fat_in_use = 0;
  if (fat32) {
    // With mirroring off (bit 7), the low four bits name the one FAT kept.
    const std::uint32_t flags = u16(sector, 40);
    if ((flags & 0x80) != 0) fat_in_use = flags & 0x0F;
    if (fat_in_use >= fat_copies) return std::nullopt;
    boot.root_cluster = u32(sector, 44);
    if (boot.root_cluster < 2 || boot.root_cluster > boot.cluster_count + 1) return std::nullopt;
  }
  // The FAT offset skips the copies before the one in use, while the root offset skips all copies
  // whichever is in use.
  boot.fat_offset = (reserved_sectors + fat_in_use * fat_sectors) * bytes_per_sector;
  boot.root_offset = (reserved_sectors + fat_copies * fat_sectors) * bytes_per_sector;
  boot.root_entries = root_entries;
  boot.data_offset = data_sector * bytes_per_sector;
  boot.volume_bytes = total_sectors * bytes_per_sector;
  return boot;
}

}  // namespace dl::host::fat
