#include "host/fat/volume_location.h"

#include <array>
#include <optional>
#include <vector>

#include "base/failure.h"
#include "host/fat/little_endian.h"

namespace dl::host::fat {
namespace {

constexpr std::uint64_t kTableSectorBytes = 512;
constexpr std::size_t kTableOffset = 446;
constexpr int kSlots = 4;
constexpr int kFirstLogical = 5;
// Far more logical partitions than any table holds; a longer chain loops.
constexpr int kMaxExtendedLinks = 128;

using Sector = std::array<std::uint8_t, kBootSectorBytes>;

struct Slot {
  std::uint8_t type = 0;
  std::uint64_t start = 0;   // in sectors, from whatever the table counts from
  std::uint64_t length = 0;  // in sectors
};

bool is_extended(std::uint8_t type) { return type == 0x05 || type == 0x0F || type == 0x85; }

bool is_fat_type(std::uint8_t type) {
  switch (type & 0xEF) {  // the hidden forms differ by 0x10
    case 0x01:
    case 0x04:
    case 0x06:
    case 0x0B:
    case 0x0C:
    case 0x0E: return true;
    default: return false;
  }
}

Sector read_sector(ImageFile& image, std::uint64_t offset) {
  Sector sector;
  image.read(offset, sector.data(), sector.size());
  return sector;
}

// The four slots of a partition table sector; none when it is no table.
std::optional<std::array<Slot, kSlots>> table_of(const Sector& sector) {
  if (sector[510] != 0x55 || sector[511] != 0xAA) return std::nullopt;
  std::array<Slot, kSlots> slots;
  for (int i = 0; i < kSlots; ++i) {
    const std::uint8_t* entry = &sector[kTableOffset + 16 * static_cast<std::size_t>(i)];
    if (entry[0] != 0x00 && entry[0] != 0x80) return std::nullopt;
    slots[static_cast<std::size_t>(i)] = Slot{entry[4], u32(entry, 8), u32(entry, 12)};
  }
  return slots;
}

bool is_empty(const Slot& slot) { return slot.type == 0 || slot.length == 0; }

struct Partition {
  int number = 0;
  std::uint8_t type = 0;
  std::uint64_t start = 0;  // absolute, in sectors
  std::uint64_t length = 0;
};

// A partition whose slot counts from sector `base`; it must lie inside the
// image and not start at its table's own sector.
Partition placed(ImageFile& image, int number, const Slot& slot, std::uint64_t base) {
  if (slot.start == 0) raise(kDiskMediaError);
  Partition partition{number, slot.type, base + slot.start, slot.length};
  if ((partition.start + partition.length) * kTableSectorBytes > image.size()) {
    raise(kDiskMediaError);
  }
  return partition;
}

// Every partition of the table, in number order; extended partitions
// themselves are none of them.
std::vector<Partition> partitions_of(ImageFile& image, const std::array<Slot, kSlots>& slots) {
  std::vector<Partition> partitions;
  std::optional<Partition> extended;
  for (int i = 0; i < kSlots; ++i) {
    const Slot& slot = slots[static_cast<std::size_t>(i)];
    if (is_empty(slot)) continue;
    Partition partition = placed(image, i + 1, slot, 0);
    if (!is_extended(slot.type)) {
      partitions.push_back(partition);
    } else if (!extended) {
      extended = partition;
    }
  }
  if (!extended) return partitions;
  // Each link of the chain holds one logical partition, counted from the
  // link's own sector, and the next link, counted from the extended partition.
  int number = kFirstLogical;
  std::uint64_t link = extended->start;
  for (int links = 0; links < kMaxExtendedLinks; ++links) {
    std::optional<std::array<Slot, kSlots>> table =
        table_of(read_sector(image, link * kTableSectorBytes));
    if (!table) raise(kDiskMediaError);
    const Slot& logical = (*table)[0];
    const Slot& next = (*table)[1];
    if (!is_empty(logical) && !is_extended(logical.type)) {
      Partition partition = placed(image, number++, logical, link);
      if (partition.start + partition.length > extended->start + extended->length) {
        raise(kDiskMediaError);
      }
      partitions.push_back(partition);
    }
    if (is_empty(next)) return partitions;
    if (next.start == 0 || next.start >= extended->length) raise(kDiskMediaError);
    link = extended->start + next.start;
  }
  raise(kDiskMediaError);
}

VolumeLocation volume_at(ImageFile& image, std::uint64_t offset, std::uint64_t room) {
  Sector sector = read_sector(image, offset);
  std::optional<BootSector> boot = parse_boot_sector(sector.data());
  if (!boot || boot->volume_bytes > room) raise(kDiskMediaError);
  return VolumeLocation{offset, *boot};
}

}  // namespace

VolumeLocation locate_volume(ImageFile& image, int partition) {
  Sector first = read_sector(image, 0);
  const bool bare = parse_boot_sector(first.data()).has_value();
  if (bare) {
    if (partition != 0) raise(kDiskNotReady);
    return volume_at(image, 0, image.size());
  }
  std::optional<std::array<Slot, kSlots>> table = table_of(first);
  if (!table) raise(kDiskMediaError);
  std::optional<Partition> chosen;
  for (const Partition& found : partitions_of(image, *table)) {
    if (partition == 0 ? is_fat_type(found.type) : found.number == partition) {
      chosen = found;
      break;
    }
  }
  if (!chosen) raise(partition == 0 ? kDiskMediaError : kDiskNotReady);
  return volume_at(image, chosen->start * kTableSectorBytes, chosen->length * kTableSectorBytes);
}

}  // namespace dl::host::fat
