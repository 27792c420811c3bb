// One drive that is a host directory of this machine.
//
// Its files are the visible entries of the directory (host_directory.h: which
// entries, by what DOS name, and the trust rule for links). A file made here
// gets its DOS name as host name and mode 0644 less the umask. A file opened
// for writing is never reached through a link (file_opening.h): Replace
// removes the old entry and makes a new file; ReadWrite keeps an existing
// regular file with its content only when it has no other name, and otherwise
// (a symbolic link, a second hard link) removes the entry and makes a new file
// in its place. Files are read and written as host_file.h says.
//
// Nothing is cached between calls: files may come and go between them. A
// directory that is missing or not a directory raises 71 "Disk not Ready" on
// every call.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/disk/drive.h"

namespace dl::host {

class HostDirectory;
class ListedDirectories;
struct ListedEntries;

class DirectoryDrive : public Drive {
 public:
  // `path` need not exist now. The first list() or seen_entries() takes
  // drive `letter`'s entries from `listed` when they are still as they were
  // read.
  explicit DirectoryDrive(std::string path, char letter = 0, ListedDirectories* listed = nullptr);

  // Ascending byte order of the DOS names.
  std::vector<std::string> list() override;
  bool exists(const std::string& dos_name) override;
  std::unique_ptr<BlockFile> open(const std::string& dos_name, Access access) override;
  void remove(const std::string& dos_name) override;
  std::vector<HostEntry> host_entries() override;
  std::optional<DirectoryStamp> stamp() override;
  SeenEntries seen_entries(HiddenEntries hidden) override;
  // The directory held open while they are read (directory_files.h).
  std::unique_ptr<DriveFiles> files() override;

 private:
  std::optional<ListedEntries> take_listed(const HostDirectory& directory);

  std::string path_;
  char letter_;
  ListedDirectories* listed_;
};

}  // namespace dl::host
