/*
 * Decides whether a drive path means a directory or a disk image. drive_target() tests the whole
 * path first, then each "@" from the left; the text behind the first one that follows a regular
 * file goes to parse_image_selector(), which never looks at the host.
 */
#include "host/disk/fat/image_location.h"

#include <sys/stat.h>

#include "base/ascii.h"
#include "base/dos_name.h"

namespace dl::host::fat {
namespace {

constexpr int kMaxPartition = 999;

bool is_regular_file(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

bool exists(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0;
}

}  // namespace

std::optional<ImageLocation> parse_image_selector(std::string_view selector) {
  ImageLocation location;
  std::size_t at = 0;
  while (at < selector.size() && selector[at] >= '0' && selector[at] <= '9') {
    location.partition = location.partition * 10 + (selector[at] - '0');
    // Checked after each digit, so the value never passes 9999 and a long run of digits cannot
    // overflow the int.
    if (location.partition > kMaxPartition) return std::nullopt;
    ++at;
  }
  // A written 0 is refused, since 0 stands for no number given.
  if (at > 0 && location.partition == 0) return std::nullopt;
  std::string_view path = selector.substr(at);
  if (at == 0 && path.empty()) return std::nullopt;
  if (!path.empty() && path[0] != '/' && path[0] != '\\') return std::nullopt;
  // "/./A/../B" splits into "", ".", "A", "..", "B": the first two are skipped, A is pushed and
  // popped, B stays.
  while (!path.empty()) {
    std::size_t end = path.find_first_of("/\\");
    std::string_view part = path.substr(0, end);
    path = end == std::string_view::npos ? std::string_view() : path.substr(end + 1);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (location.directory.empty()) return std::nullopt;
      location.directory.pop_back();
      continue;
    }
    std::string name = ascii_upper(part);
    if (!is_dos_name(name)) return std::nullopt;
    location.directory.push_back(std::move(name));
  }
  return location;
}

DriveTarget drive_target(const std::string& path) {
  DriveTarget target;
  if (is_regular_file(path)) {
    target.kind = DriveKind::Image;
    target.image.image = path;
    return target;
  }
  if (exists(path)) return target;
  // For "a@b@2", "a" is tried first; unless it is a regular file, the search goes on to "a@b".
  for (std::size_t at = path.find('@'); at != std::string::npos; at = path.find('@', at + 1)) {
    std::string image = path.substr(0, at);
    if (!is_regular_file(image)) continue;
    std::optional<ImageLocation> location =
        parse_image_selector(std::string_view(path).substr(at + 1));
    if (!location) {
      target.kind = DriveKind::BadSelector;
      return target;
    }
    target.kind = DriveKind::Image;
    target.image = std::move(*location);
    // Must follow the move above, which overwrites this field with the parser's empty one.
    target.image.image = std::move(image);
    return target;
  }
  return target;
}

}  // namespace dl::host::fat
