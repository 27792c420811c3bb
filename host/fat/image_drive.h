// One drive that is a directory of a FAT disk image, read-only.
//
// The drive's files are the entries of its directory, as a DOS of the time
// saw them:
//   list      the ordinary files (neither hidden nor system; no directory,
//             volume label, deleted entry or piece of a long name), by their
//             8.3 names as stored, in the order of the entries
//   exists    any file entry of that name, hidden and system files too (DOS
//   open      opens those by name), the first when a damaged directory holds
//             two; names are compared byte for byte with the upper-case name
//   remove    53 when there is no such file, else 70
// Opening for writing (ReadWrite, Replace) raises 70 "Disk Write Protect", as
// a write-protected diskette does.
//
// Nothing is cached between calls: each call reads the image afresh. A
// missing image, partition or directory raises 71 "Disk not Ready", as a
// missing mapped host directory does; damage met on the way raises 72.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/disk.h"
#include "host/fat/image_location.h"

namespace dl::host::fat {

class ImageDrive {
 public:
  explicit ImageDrive(ImageLocation location);

  std::vector<std::string> list();
  bool exists(const std::string& dos_name);
  std::unique_ptr<BlockFile> open(const std::string& dos_name, Access access);
  void remove(const std::string& dos_name);

 private:
  ImageLocation location_;
};

}  // namespace dl::host::fat
