// Opening the files of a drive's host directory: a file is read through a
// trusted link at most (host_directory.h), and a file opened for writing is
// never reached through a link.
//
// Writing keeps an existing regular file with its content only when it has no
// other name; a symbolic link or a second hard link is the program's own file
// no more, and is replaced: the entry is removed and a new file made in its
// place. Either way a link's target is never opened for writing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "host/disk/host_directory.h"
#include "host/system.h"

namespace dl::host {

// Opens a visible file for reading; none when it has gone or turned into
// something other than a regular file (or a link that may not be followed)
// since it was found. A FIFO put in its place does not block the open.
std::optional<system::Fd> open_for_reading(const HostDirectory& directory,
                                           const std::string& host_name);

// The same, with the file's size as the open found it, and left
// non-blocking: a regular file's reads take no notice of O_NONBLOCK (open(2)),
// so the call that clears it is spared where many files are read in a row.
struct ReadingFile {
  system::Fd descriptor;
  std::uint64_t size = 0;
};
std::optional<ReadingFile> open_sized_for_reading(const HostDirectory& directory,
                                                  const std::string& host_name);

// Opens a file to be written in place; none when the entry is a link, a file
// that has other names too, or no regular file any more: then it is not the
// program's own file, and it is to be replaced by one.
std::optional<system::Fd> open_own_file(const HostDirectory& directory,
                                        const std::string& host_name);

// Removes an entry; only the name goes, never what a link points to. An entry
// already gone is no failure.
void remove_entry(const HostDirectory& directory, const std::string& host_name);

// Makes a new empty regular file named `dos_name`, mode 0644 less the umask;
// 67 "Too many files" when `dos_name` is no valid 8.3 name. A symbolic link at
// the name is removed first; any other entry of that name (a directory) is
// left alone, and the file cannot be made. O_EXCL never follows a link, so a
// link put there in between also fails the make rather than being written
// through.
system::Fd make_file(const HostDirectory& directory, const std::string& dos_name);

}  // namespace dl::host
