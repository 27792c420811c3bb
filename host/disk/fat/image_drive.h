// One drive that is a directory of a FAT disk image, read-only.
//
// The drive's files are the entries of its directory, as a DOS of the time
// saw them:
//   list          the ordinary files (neither hidden nor system; no
//                 directory, volume label, deleted entry or piece of a long
//                 name), by their 8.3 names as stored, in the order of the
//                 entries
//   host_entries  the same files, each with the size its entry gives; nothing
//                 else of the image's directory is the host's
//   exists        any file entry of that name, hidden and system files too
//   open          (DOS opens those by name), the first when a damaged
//                 directory holds two; names are compared byte for byte with
//                 the upper-case name
//   remove        53 when there is no such file, else 70
//   files         a look opens the file, whose open walks its chain, as the
//                 size was always learnt; every file there may be read
// Opening for writing (ReadWrite, Replace) raises 70 "Disk Write Protect", as
// a write-protected diskette does.
//
// The drive mounts its image once (the volume's place in the image, its boot
// sector, the path down to the directory and the directory's entries) and
// keeps the mount while the image file stays as it was: every call compares
// the file at the image's path with the one mounted (ImageIdentity: device,
// inode, size, modification time) and mounts afresh when they differ, so an
// image replaced or written to between calls is read as it is now. A mount
// that fails is not kept: the next call tries again. A missing image,
// partition or directory raises 71 "Disk not Ready", as a missing mapped host
// directory does; damage met on the way raises 72.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/disk/disk.h"
#include "host/disk/drive.h"
#include "host/disk/fat/directory_entry.h"
#include "host/disk/fat/fat_volume.h"
#include "host/disk/fat/image_location.h"

namespace dl::host::fat {

class ImageDrive : public Drive {
 public:
  explicit ImageDrive(ImageLocation location);

  std::vector<std::string> list() override;
  bool exists(const std::string& dos_name) override;
  std::unique_ptr<BlockFile> open(const std::string& dos_name, Access access) override;
  void remove(const std::string& dos_name) override;
  std::vector<HostEntry> host_entries() override;
  std::unique_ptr<DriveFiles> files() override;

 private:
  // A file entry of the drive's directory and the name DOS shows for it.
  struct NamedFile {
    std::string name;
    DirectoryEntry entry;
  };
  // The volume, and the drive's directory as it was read. At most 65536
  // entries each (fat_volume.h).
  struct Mount {
    std::shared_ptr<FatVolume> volume;
    std::vector<HostEntry> listed;  // what host_entries() returns
    std::vector<NamedFile> files;   // every file entry, by name, then entry order
  };

  // The mount of the image as it is now.
  const Mount& mounted();
  // The first file entry of that name; null when there is none.
  static const DirectoryEntry* file_named(const Mount& mount, const std::string& dos_name);

  ImageLocation location_;
  std::optional<Mount> mount_;
};

}  // namespace dl::host::fat
