// The drives as host directories of this machine.
//
// A drive's files are the entries of its directory that are regular files
// and whose names, folded to upper case, are valid 8.3 names (dos_name.h);
// directories, dot files, long or non-ASCII names, devices, sockets and
// dangling links are invisible. A symbolic link counts as the file it points
// to only when it belongs to root, to the owner of the drive's directory or to
// the user running the program; anyone else's link is invisible. Lookups by
// DOS name find the visible entry whose folded name equals it: the host file
// "dir01" is the DOS file "DIR01". When several host entries fold to one DOS
// name, the one whose host name is that DOS name exactly is the file, else the
// lowest host name. A file made here gets its DOS name as host name and mode
// 0644 less the umask.
//
// A file opened for writing is never reached through a link: Replace removes
// the old entry and makes a new file; ReadWrite keeps an existing regular file
// with its content only when it has no other name, and otherwise (a symbolic
// link, a second hard link) removes the entry and makes a new file in its
// place. Either way a link's target is never opened for writing.
//
// Nothing is cached between calls: files may come and go between them. A
// mapped directory that is missing or not a directory raises 71 "Disk not
// Ready" on every call that needs it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/disk/disk.h"
#include "host/disk/drive_map.h"

namespace dl::host {

class RealDisk : public Disk {
 public:
  // `current_drive` (upper case) must be mapped.
  RealDisk(DriveMap drives, char current_drive);

  bool has_drive(char letter) const override;
  char current_drive() const override;
  std::vector<std::string> list(char letter) override;
  bool exists(char letter, const std::string& dos_name) override;
  std::unique_ptr<BlockFile> open(char letter, const std::string& dos_name, Access access) override;
  void remove(char letter, const std::string& dos_name) override;
  std::vector<HostEntry> host_entries(char letter) override;
  std::optional<std::vector<HostEntry>> directory_entries(const std::string& path) override;
  std::optional<std::string> entry_named(const std::string& directory,
                                         const std::string& name) override;
  std::unique_ptr<BlockFile> open_in_directory(const std::string& directory,
                                               const std::string& host_name) override;

 private:
  DriveMap drives_;
  char current_drive_;
};

}  // namespace dl::host
