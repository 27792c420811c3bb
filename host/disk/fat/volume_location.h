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
// none), and 72 "Disk Media Error" for a damaged image. Sector 0 must be a FAT
// boot sector or a partition table (signature 0x55 0xAA, every status 0x00 or
// 0x80). Beyond that only what leads to the partition taken is judged, so a
// damaged slot or link elsewhere in the table does not stop a sound partition
// from being read:
//   - the slots are read in order up to the partition taken; only its own
//     slot must lie inside the image (and not start at sector 0);
//   - for a logical partition (N of 5 and up, or partition 0 when no slot of
//     1 to 4 is of a FAT type), the first extended partition must lie inside
//     the image, and its chain is followed only up to that partition: each
//     link on the way must be a table, lie inside the extended partition and
//     not come back to an earlier link (nor the chain run past 128 links),
//     and the partition itself must lie inside the extended one;
//   - the partition taken must start with a FAT boot sector whose volume fits
//     in it;
//   - partition 0 finding no FAT partition is damage too.
#pragma once

#include <cstdint>

#include "host/disk/fat/boot_sector.h"
#include "host/disk/fat/image_file.h"

namespace dl::host::fat {

struct VolumeLocation {
  std::uint64_t offset = 0;  // bytes from the start of the image
  BootSector boot;
};

VolumeLocation locate_volume(ImageFile& image, int partition);

}  // namespace dl::host::fat
