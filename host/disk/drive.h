// One drive: the files of one directory, a host directory (directory_drive.h)
// or a directory of a FAT disk image (fat/image_drive.h), known by their 8.3
// DOS names. The drive table (drive_table.h) resolves each letter to one
// Drive once; whoever asks a Drive has a drive, never a letter.
//
// DOS names are as disk.h has them; a drive takes them in either case.
// Failures are raised as ErrorCodes (host_error.h maps the host's errno).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/disk/disk.h"
#include "host/disk/drive_files.h"

namespace dl::host {

class Drive {
 public:
  virtual ~Drive() = default;
  // The visible files by DOS name, in the drive's own order (disk.h).
  virtual std::vector<std::string> list() = 0;
  virtual bool exists(const std::string& dos_name) = 0;
  // Null only for Access::Read when no visible file has that name; every
  // other failure is raised.
  virtual std::unique_ptr<BlockFile> open(const std::string& dos_name, Access access) = 0;
  // Raises 53 when there is no such file.
  virtual void remove(const std::string& dos_name) = 0;
  // Every entry of the drive's directory, the hidden ones with why, as
  // Disk::host_entries() gives them.
  virtual std::vector<HostEntry> host_entries() = 0;
  // As Disk::directory_stamp() says; none unless the drive tells.
  virtual std::optional<DirectoryStamp> stamp() { return std::nullopt; }
  // list() and the hidden entries of host_entries() from one pass, as
  // Disk::seen_entries() gives them; a drive that hides nothing gives list().
  virtual SeenEntries seen_entries(HiddenEntries hidden) {
    (void)hidden;
    SeenEntries seen;
    for (const std::string& name : list()) seen.visible.push_back({pack(name), 0});
    return seen;
  }
  // The files for looking at and reading many in a row (drive_files.h); null
  // when the drive does no better than an open of each.
  virtual std::unique_ptr<DriveFiles> files() { return nullptr; }
};

}  // namespace dl::host
