// The drives as the command line maps them: each letter to a host directory
// (RealDisk, real_disk.h) or to a FAT disk image (ImageDrive,
// fat/image_drive.h), as fat/image_location.h tells them apart when the disk
// is made. Whoever reads the drives sees one Disk either way. A 71 "Disk not
// Ready" raised by a drive's operation, or by a read or write of one of its
// files, names the drive (Failure::drive).
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "host/disk/disk.h"
#include "host/disk/drive_map.h"
#include "host/disk/fat/image_drive.h"
#include "host/disk/real_disk.h"

namespace dl::host {

class MappedDisk : public Disk {
 public:
  // `current_drive` (upper case) must be mapped. A mapping whose image
  // selector is bad (fat::DriveKind::BadSelector) is taken as a directory.
  MappedDisk(DriveMap drives, char current_drive);

  bool has_drive(char letter) const override;
  char current_drive() const override;
  std::vector<std::string> list(char letter) override;
  bool exists(char letter, const std::string& dos_name) override;
  std::unique_ptr<BlockFile> open(char letter, const std::string& dos_name, Access access) override;
  void remove(char letter, const std::string& dos_name) override;
  // An image's entries are its visible files alone: what its directory holds
  // beside them is the old system's, not the host's.
  std::vector<HostEntry> host_entries(char letter) override;
  // The directories of --areas are host directories alone.
  std::optional<std::vector<HostEntry>> directory_entries(const std::string& path) override;
  std::optional<std::string> entry_named(const std::string& directory,
                                         const std::string& name) override;
  std::unique_ptr<BlockFile> open_in_directory(const std::string& directory,
                                               const std::string& host_name) override;

 private:
  // The image drive of `letter`; null for a directory or an unmapped letter.
  fat::ImageDrive* image_of(char letter) const;

  RealDisk directories_;
  std::array<std::unique_ptr<fat::ImageDrive>, kLastDrive - kFirstDrive + 1> images_;
};

}  // namespace dl::host
