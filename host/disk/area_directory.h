// The host directories of --areas, named by path beside the drives: the
// Disk's directory_entries, entry_named and open_in_directory (disk.h) for a
// disk whose drives are host directories and images (drive_table.h). Each
// call opens the directory for its own length (host_directory.h), with the
// same trust rule for links as a drive's, and caches nothing.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/disk/disk.h"

namespace dl::host {

std::optional<std::vector<HostEntry>> area_directory_entries(const std::string& path);
std::optional<std::string> area_entry_named(const std::string& directory, const std::string& name);
std::unique_ptr<BlockFile> open_area_file(const std::string& directory,
                                          const std::string& host_name);

}  // namespace dl::host
