// What a --drive path names: a host directory, or a FAT disk image with the
// volume and the directory in it that stand for the drive.
//
// A path that names a regular file is an image, its first FAT volume (volume_
// location.h), root directory. A path that names nothing may end in a
// selector after an "@" that follows the image's own path:
//   IMAGE@N          partition N (1-4 the table's slots, 5 and up the logical
//                    partitions), its root directory
//   IMAGE@/DIR/SUB   the first FAT volume, directory DIR\SUB as the drive's
//                    current directory
//   IMAGE@N/DIR/SUB  both
// A path that exists is always taken whole, so a directory or file whose own
// name holds an "@" keeps working. Directory names are matched by their 8.3
// names, in either case; "\" separates them as well as "/".
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dl::host::fat {

struct ImageLocation {
  std::string image;  // the host path of the image file
  int partition = 0;  // 0: the whole image when it is a bare volume, else its first FAT partition
  std::vector<std::string> directory;  // upper-case 8.3 names, from the root down
};

// The selector after the "@":
//   "2" => partition 2          "/FILES/DL" "\files\dl" => partition 0, FILES DL
//   "12/DL" => partition 12, DL "2/" "/" => the root     "/./A/../B" => B
//   "" "0" "x" "2x" "1000" "/A B" "/LONGDIRNAME" "/.." => none
std::optional<ImageLocation> parse_image_selector(std::string_view selector);

enum class DriveKind { Directory, Image, BadSelector };

struct DriveTarget {
  DriveKind kind = DriveKind::Directory;
  ImageLocation image;  // DriveKind::Image
};

// What `path` names now (it looks at the host's files): an image when it is
// a regular file, or an existing regular file followed by "@" and a selector;
// BadSelector when what follows the "@" of such a file is no selector; else a
// directory (which need not exist).
DriveTarget drive_target(const std::string& path);

}  // namespace dl::host::fat
