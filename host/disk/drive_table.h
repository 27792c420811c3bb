// The drives as the command line maps them: each letter resolved once, when
// the table is made, to one Drive: a host directory (directory_drive.h) or a
// FAT disk image (fat/image_drive.h), as fat/image_location.h tells them
// apart. A mapping whose image selector is bad (fat::DriveKind::BadSelector)
// is taken as a directory. Whoever reads the drives sees one Disk either way.
//
// A letter that is not mapped (or is no upper-case A-Y) has no drive:
//   list, host_entries, seen_entries
//                       => nothing
//   exists              => false
//   open                => null for Access::Read; 71 "Disk not Ready" to make
//                          or replace a file
//   remove              => 71
// A 71 raised by a drive's operation, or by a read or write of one of its
// files, names the drive's letter (Failure::drive), an unmapped one's too.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/disk/disk.h"
#include "host/disk/drive.h"
#include "host/disk/drive_map.h"

namespace dl::host {

class ListedDirectories;

class DriveTable : public Disk {
 public:
  // `current_drive` (upper case) must be mapped. Looks at what each mapped
  // path names now. A directory drive's first scan takes its entries from
  // `listed` when they are still as they were read there.
  DriveTable(const DriveMap& drives, char current_drive, ListedDirectories* listed = nullptr);

  bool has_drive(char letter) const override;
  char current_drive() const override;
  std::vector<std::string> list(char letter) override;
  bool exists(char letter, const std::string& dos_name) override;
  std::unique_ptr<BlockFile> open(char letter, const std::string& dos_name, Access access) override;
  void remove(char letter, const std::string& dos_name) override;
  // An image's entries are its visible files alone: what its directory holds
  // beside them is the old system's, not the host's.
  std::vector<HostEntry> host_entries(char letter) override;
  std::optional<DirectoryStamp> directory_stamp(char letter) override;
  SeenEntries seen_entries(char letter, HiddenEntries hidden) override;
  // A drive's own files where it has them (Drive::files), else an open of
  // each through this table.
  std::unique_ptr<DriveFiles> drive_files(char letter) override;
  // The directories of --areas are host directories (area_directory.h).
  std::unique_ptr<AreaDirectory> open_area_directory(const std::string& path) override;

 private:
  // The drive of `letter`; null for a letter that is not mapped.
  Drive* drive_of(char letter) const;

  std::array<std::unique_ptr<Drive>, kLastDrive - kFirstDrive + 1> drives_;
  char current_drive_;
};

}  // namespace dl::host
