/*
 * Finds the drive that shows a host path by splitting off the last name, checking that it has a
 * DOS form, then comparing the directory's device and inode with those of each mapped drive.
 */
#include "host/drive_file.h"

#include <sys/stat.h>

#include "host/dos_name.h"

namespace dl::host {
namespace {

bool same_directory(const std::string& a, const std::string& b) {
  struct stat first {};
  struct stat second {};
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

}  // namespace

std::optional<char> drive_showing(const std::string& path, const DriveMap& drives) {
  std::size_t slash = path.rfind('/');
  // The slash is kept so that a file in the root, "/BBS.ERR", gives "/" and not an empty path.
  std::string directory = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (!dos_name_of_host_entry(name)) return std::nullopt;
  return drive_of_directory(directory, drives);
}

std::optional<char> drive_of_directory(const std::string& directory, const DriveMap& drives) {
  for (char letter = kFirstDrive; letter <= kLastDrive; ++letter) {
    // When two letters map the same directory, the lower one is given.
    if (drives.has(letter) && same_directory(directory, drives.directory(letter))) return letter;
  }
  return std::nullopt;
}

}  // namespace dl::host
