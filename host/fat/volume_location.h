// Where in a disk image the drive's FAT volume lies: the whole image, or one
// partition of its MBR partition table.
//
// Partitions are numbered as Linux numbers them: 1 to 4 are the slots of the
// table, 5 and up the logical partitions in the chain of the first extended
// partition (type 0x05, 0x0F or 0x85), in chain order. Sectors of the table
// are 512 bytes.
//
//   partition 0  the whole image when it starts with a FAT boot sector; else
//                the lowest-numbered partition of a FAT type (0x01 0x04 0x06
//                0x0B 0x0C 0x0E, and their hidden forms 0x11 ... 0x1E)
//   partition N  partition N of the table, whatever its type says
//
// Raises 71 "Disk not Ready" when there is no partition N (a bare volume has
// none), and 72 "Disk Media Error" for a damaged image: sector 0 neither a FAT
// boot sector nor a partition table (signature 0x55 0xAA, every status 0x00 or
// 0x80), a partition or volume that reaches past the end of the image or of
// its partition, an extended chain that loops or runs away, no FAT partition,
// or a partition whose first sector is no FAT boot sector.
#pragma once

#include <cstdint>

#include "host/fat/boot_sector.h"
#include "host/fat/image_file.h"

namespace dl::host::fat {

struct VolumeLocation {
  std::uint64_t offset = 0;  // bytes from the start of the image
  BootSector boot;
};

VolumeLocation locate_volume(ImageFile& image, int partition);

}  // namespace dl::host::fat
