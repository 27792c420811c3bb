#include "host/disk/area_directory.h"

#include <fcntl.h>

#include <utility>

#include "base/failure.h"
#include "host/disk/file_opening.h"
#include "host/disk/host_directory.h"
#include "host/disk/host_file.h"

namespace dl::host {

std::optional<std::vector<HostEntry>> area_directory_entries(const std::string& path) {
  return guard_memory(kOutOfMemory, [&]() -> std::optional<std::vector<HostEntry>> {
    std::unique_ptr<HostDirectory> directory = HostDirectory::open_if_there(path);
    if (!directory) return std::nullopt;
    return directory->area_entries();
  });
}

std::optional<std::string> area_entry_named(const std::string& directory_path,
                                            const std::string& name) {
  return guard_memory(kOutOfMemory, [&]() -> std::optional<std::string> {
    std::unique_ptr<HostDirectory> directory = HostDirectory::open_if_there(directory_path);
    if (!directory) return std::nullopt;
    return directory->entry_named(name);
  });
}

std::unique_ptr<BlockFile> open_area_file(const std::string& directory_path,
                                          const std::string& host_name) {
  return guard_memory(kOutOfMemory, [&]() -> std::unique_ptr<BlockFile> {
    std::unique_ptr<HostDirectory> directory = HostDirectory::open_if_there(directory_path);
    if (!directory) return nullptr;
    std::optional<system::Fd> opened = open_for_reading(*directory, host_name);
    if (!opened) return nullptr;
    // Read from start to end, as a drive's files are.
    ::posix_fadvise(opened->get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    return std::make_unique<HostFile>(std::move(*opened), Mapping::None);
  });
}

}  // namespace dl::host
