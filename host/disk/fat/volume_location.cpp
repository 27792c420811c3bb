#include "host/disk/fat/volume_location.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "base/failure.h"
#include "host/disk/fat/little_endian.h"

namespace dl::host::fat {
namespace {

constexpr std::uint64_t kTableSectorBytes = 512;
constexpr std::size_t kTableOffset = 446;
constexpr int kSlots = 4;
constexpr int kFirstLogical = 5;
// Far more logical partitions than any table holds; a longer chain loops.
constexpr std::size_t kMaxExtendedLinks = 128;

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
  std::uint64_t start = 0;  // absolute, in sectors
  std::uint64_t length = 0;
};

// A partition whose slot counts from sector `base`; it must lie inside the
// image and not start at its table's own sector.
Partition placed(ImageFile& image, const Slot& slot, std::uint64_t base) {
  if (slot.start == 0) raise(kDiskMediaError);
  Partition partition{base + slot.start, slot.length};
  if ((partition.start + partition.length) * kTableSectorBytes > image.size()) {
    raise(kDiskMediaError);
  }
  return partition;
}

// Partition 0 is the first of a FAT type, any other the one of that number.
bool is_wanted(int wanted, int number, std::uint8_t type) {
  return wanted == 0 ? is_fat_type(type) : number == wanted;
}

// The wanted partition, placed; none when the table has no such partition.
// Partitions are met in number order and only the wanted one is placed; the
// chain of the extended partition is followed (and judged) only as far as the
// wanted partition, and only when no slot of the table is wanted.
std::optional<Partition> wanted_partition(ImageFile& image, const std::array<Slot, kSlots>& slots,
                                          int wanted) {
  const Slot* extended_slot = nullptr;
  for (int i = 0; i < kSlots; ++i) {
    const Slot& slot = slots[static_cast<std::size_t>(i)];
    if (is_empty(slot)) continue;
    if (is_extended(slot.type)) {
      if (extended_slot == nullptr) extended_slot = &slot;
    } else if (is_wanted(wanted, i + 1, slot.type)) {
      return placed(image, slot, 0);
    }
  }
  if (extended_slot == nullptr || (wanted != 0 && wanted < kFirstLogical)) return std::nullopt;
  const Partition extended = placed(image, *extended_slot, 0);
  // Each link of the chain holds one logical partition, counted from the
  // link's own sector, and the next link, counted from the extended partition.
  int number = kFirstLogical;
  std::vector<std::uint64_t> links{extended.start};
  while (links.size() <= kMaxExtendedLinks) {
    const std::uint64_t link = links.back();
    std::optional<std::array<Slot, kSlots>> table =
        table_of(read_sector(image, link * kTableSectorBytes));
    if (!table) raise(kDiskMediaError);
    const Slot& logical = (*table)[0];
    const Slot& next = (*table)[1];
    if (!is_empty(logical) && !is_extended(logical.type)) {
      if (is_wanted(wanted, number, logical.type)) {
        Partition partition = placed(image, logical, link);
        if (partition.start + partition.length > extended.start + extended.length) {
          raise(kDiskMediaError);
        }
        return partition;
      }
      ++number;
    }
    if (is_empty(next)) return std::nullopt;
    if (next.start == 0 || next.start >= extended.length) raise(kDiskMediaError);
    const std::uint64_t next_link = extended.start + next.start;
    // A chain that comes back to a link it has passed loops.
    if (std::find(links.begin(), links.end(), next_link) != links.end()) raise(kDiskMediaError);
    links.push_back(next_link);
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
  std::optional<Partition> chosen = wanted_partition(image, *table, partition);
  if (!chosen) raise(partition == 0 ? kDiskMediaError : kDiskNotReady);
  return volume_at(image, chosen->start * kTableSectorBytes, chosen->length * kTableSectorBytes);
}

}  // namespace dl::host::fat
