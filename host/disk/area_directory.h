// The host directories of --areas (disk.h, AreaDirectory) on this host. What
// their entries are follows the drives' rule for links (host_directory.h: a
// symbolic link counts as the regular file it leads to only when its owner is
// root, the directory's owner or the user running the program).
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "host/disk/disk.h"

namespace dl::host {

// The directory at `path` on this host; null when there is none that may be
// listed there (it is missing, no directory, or this user may not look).
std::unique_ptr<AreaDirectory> open_host_area_directory(const std::string& path);

// How many such directories a run may hold open at one time: a share of the
// descriptors this process may have (RLIMIT_NOFILE), so that the files it
// opens beside them always find room; 0 where that share is small.
std::size_t area_directories_held_at_once();

}  // namespace dl::host
