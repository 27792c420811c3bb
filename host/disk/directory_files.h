// The files of a drive that is a host directory, for the content checks'
// many looks and reads in a row (drive_files.h): the directory is opened once,
// and every look and open is relative to its descriptor.
//
// A file is found first by its DOS name as host name, which is one look at
// one entry; any other host name that folds to it (a lower-case "dir01") is
// found in a table of the directory's visible files, read the first time it
// is needed and then kept: a file given a new name of that kind while the
// files are looked at is not seen under it. Whatever the quick look cannot
// tell (no entry of that name that is a regular file, a look this user is
// refused) is left to the open, so that every file stands as
// DirectoryDrive::open finds it.
//
// access() asks the kernel's access check of the effective user (faccessat
// with AT_EACCESS), which is the permission check that an open for reading
// makes, of the entry that the last look found.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/disk/drive_files.h"
#include "host/disk/host_directory.h"

namespace dl::host {

class DirectoryFiles final : public DriveFiles {
 public:
  // Raises what the host reports for the directory (71 when it is missing).
  explicit DirectoryFiles(const std::string& path);

  FileLook look(const std::string& dos_name) override;
  FileState access(const std::string& dos_name) override;
  std::unique_ptr<BlockFile> open(const std::string& dos_name, ReadAhead read_ahead) override;

 private:
  // The host name of the visible file seen as `dos_name` (upper case) when
  // that is not `dos_name` itself; none when there is none.
  std::optional<std::string> other_host_name(const std::string& dos_name);
  FileLook look_by_opening(const std::string& host_name);

  HostDirectory directory_;
  // Visible files by DOS name, host name beside it, in DOS-name order.
  std::optional<std::vector<std::pair<std::string, std::string>>> visible_;
};

}  // namespace dl::host
