// Whether a host path is a file that a drive shows: a file of the board, which
// a file the program writes for its own ends must not replace.
#pragma once

#include <optional>
#include <string>

#include "host/drive_map.h"

namespace dl::host {

// The drive whose directory holds `path`'s last name, by whatever path or
// links to that directory, when that name in upper case is a valid 8.3 name;
// none otherwise, and when the directory cannot be looked at.
//   C => /srv/c:  "/srv/c/BBS.ERR" "/srv/c/../c/dir01" => 'C'
//                 "/srv/c/audit.json" "/srv/c/.x" "/tmp/BBS.ERR" => none
std::optional<char> drive_showing(const std::string& path, const DriveMap& drives);

// The drive whose directory `directory` is, by whatever path or links to it
// (the same device and inode); none when it is no drive's or cannot be looked
// at.
std::optional<char> drive_of_directory(const std::string& directory, const DriveMap& drives);

}  // namespace dl::host
