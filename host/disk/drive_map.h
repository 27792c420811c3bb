// Which host directory, or disk image (fat/image_location.h), stands for each
// drive letter.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace dl::host {

constexpr char kFirstDrive = 'A';
constexpr char kLastDrive = 'Y';

// Drives A to Y, each mapped to a host directory or to nothing.
class DriveMap {
 public:
  // `letter` A-Y in either case; a later mapping of the same letter replaces
  // the earlier one.
  void set(char letter, std::string directory);
  // False for an unmapped letter and for anything that is not a drive letter.
  bool has(char letter) const;
  // The host directory of a mapped letter; "" for any other.
  const std::string& directory(char letter) const;

 private:
  std::array<std::string, kLastDrive - kFirstDrive + 1> directories_;
};

struct DriveMapping {
  char letter;  // A-Y, upper case
  std::string directory;
};

// One mapping as the command line gives it, LETTER=DIRECTORY:
//   "C=/srv/bbs/c" => C "/srv/bbs/c"     "d=rel/dir" => D "rel/dir"
//   "Z=/x" "CD=/x" "C=" "C/x" "=x" ""  => none
std::optional<DriveMapping> parse_drive_mapping(std::string_view text);

}  // namespace dl::host
