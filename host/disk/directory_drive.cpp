#include "host/disk/directory_drive.h"

#include <fcntl.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <optional>
#include <utility>

#include "base/ascii.h"
#include "base/failure.h"
#include "host/disk/directory_files.h"
#include "host/disk/directory_stamp.h"
#include "host/disk/file_opening.h"
#include "host/disk/host_directory.h"
#include "host/disk/host_error.h"
#include "host/disk/host_file.h"
#include "host/disk/listed_directories.h"

namespace dl::host {

DirectoryDrive::DirectoryDrive(std::string path, char letter, ListedDirectories* listed)
    : path_(std::move(path)), letter_(letter), listed_(listed) {}

std::vector<std::string> DirectoryDrive::list() {
  return guard_memory(kOutOfMemory, [&]() -> std::vector<std::string> {
    HostDirectory directory(path_);
    std::optional<ListedEntries> listed = take_listed(directory);
    return directory.visible_names(listed ? &*listed : nullptr);
  });
}

bool DirectoryDrive::exists(const std::string& dos_name) {
  return guard_memory(kOutOfMemory, [&]() -> bool {
    HostDirectory directory(path_);
    return directory.find(ascii_upper(dos_name)).has_value();
  });
}

std::unique_ptr<BlockFile> DirectoryDrive::open(const std::string& dos_name, Access access) {
  return guard_memory(kOutOfMemory, [&]() -> std::unique_ptr<BlockFile> {
    HostDirectory directory(path_);
    const std::string wanted = ascii_upper(dos_name);
    std::optional<std::string> found = directory.find(wanted);
    switch (access) {
      case Access::Read: {
        if (!found) return nullptr;
        std::optional<system::Fd> opened = open_for_reading(directory, *found);
        if (!opened) return nullptr;
        // Files opened for reading are read from start to end; a read-ahead
        // of the kernel's larger window serves that. Only advice: its
        // failure changes nothing.
        ::posix_fadvise(opened->get(), 0, 0, POSIX_FADV_SEQUENTIAL);
        return std::make_unique<HostFile>(std::move(*opened), Mapping::None);
      }
      case Access::ReadWrite: {
        if (found) {
          std::optional<system::Fd> opened = open_own_file(directory, *found);
          if (opened) return std::make_unique<HostFile>(std::move(*opened), Mapping::Shared);
          // A link or a second name: whatever it reaches is not written.
          remove_entry(directory, *found);
        }
        return std::make_unique<HostFile>(make_file(directory, wanted), Mapping::Shared);
      }
      case Access::Replace: {
        // The old entry goes, not its content: a link or a second name is
        // removed, and whatever it reaches is left as it was.
        if (found) remove_entry(directory, *found);
        return std::make_unique<HostFile>(make_file(directory, wanted), Mapping::Shared);
      }
    }
    assert(false);
    return nullptr;
  });
}

void DirectoryDrive::remove(const std::string& dos_name) {
  guard_memory(kOutOfMemory, [&] {
    HostDirectory directory(path_);
    std::optional<std::string> found = directory.find(ascii_upper(dos_name));
    if (!found) raise(kFileNotFound);
    if (::unlinkat(directory.fd(), found->c_str(), 0) != 0) {
      raise(error_code_for(HostOp::Delete, errno));
    }
  });
}

std::vector<HostEntry> DirectoryDrive::host_entries() {
  return guard_memory(kOutOfMemory, [&]() -> std::vector<HostEntry> {
    HostDirectory directory(path_);
    return directory.host_entries();
  });
}

std::optional<DirectoryStamp> DirectoryDrive::stamp() { return stamp_directory(path_); }

// The entries the check of an output target read, for the drive's first
// listing alone (listed_directories.h).
std::optional<ListedEntries> DirectoryDrive::take_listed(const HostDirectory& directory) {
  if (listed_ == nullptr) return std::nullopt;
  std::optional<ListedEntries> listed = listed_->take(letter_, directory.fd());
  listed_ = nullptr;
  return listed;
}

SeenEntries DirectoryDrive::seen_entries(HiddenEntries hidden) {
  return guard_memory(kOutOfMemory, [&]() -> SeenEntries {
    HostDirectory directory(path_);
    std::optional<ListedEntries> listed = take_listed(directory);
    return directory.seen_entries(hidden, listed ? &*listed : nullptr);
  });
}

std::unique_ptr<DriveFiles> DirectoryDrive::files() {
  return guard_memory(kOutOfMemory, [&]() -> std::unique_ptr<DriveFiles> {
    return std::make_unique<DirectoryFiles>(path_);
  });
}

}  // namespace dl::host
