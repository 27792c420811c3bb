// Whether a host path may take a file that the run writes for its own ends:
// the document of `--json FILE`, or the printer of `--printer PATH`. Neither
// may ever be a file of the board, a disk image behind a drive, the program
// or one of its own streams. Files are told apart by device and inode, never
// by path, so every path, symbolic link (/dev/stdout, /proc/self/fd/1) and
// hard link to a file is that file.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/disk/drive_map.h"

namespace dl::host {

class ListedDirectories;

// How the run writes the target, which decides what else it may not be.
enum class OutputUse {
  // --json: a new file made beside the path is renamed over its name
  // (replacing_file.h), so the name must be a regular file's, or new.
  Document,
  // --printer: the file the path reaches, links followed, is opened and
  // written through, truncated when it is a regular file (device_printer.h).
  Printer,
};

// Why `path` may not be the target of `use`, as a text that follows the path
// ("PATH: REASON"); none when it may. Looked at once, now, with the drives as
// their paths name them now (fat/image_location.h). For both uses, the file
// that `path` reaches, links followed:
//   an entry of a mapped directory drive, shown or hidden, or the regular
//   file that a link there leads to     => "is a file of drive D: (DIR)"
//   the image file of an image drive    => "is the disk image of drive D: (IMAGE)"
//   the program's file (/proc/self/exe) => "is the program itself"
//   what standard input, output or error is, whatever it is (a file, a pipe,
//   a terminal, a device)               => "is the program's own standard output"
// Printer, also: another node of the device a stream is, and /dev/tty when
// the controlling terminal is a stream  => "is the program's own standard output"
// Document, then the name itself:
//   a directory, a device, a FIFO, a socket, a symbolic link (even to a
//   regular file: the link would be replaced, not what it leads to)
//                                       => "is a FIFO, not a regular file"
//   a new name in a mapped drive's directory that is an 8.3 name in upper
//   case, which the drive would show    => "would be a file of drive D: (DIR)"
//   a regular file, or a new name, elsewhere => none
//   in drive C's directory (and no other drive's), a name that no drive can
//   show ("audit.json"), new or a regular file no other entry of a drive is
//                                       => none: the document replaces that
//                                          name and nothing else
//   the same name in another drive's directory, where it is a hidden file of
//   the board                           => "is a file of drive D: (DIR)"
// Printer:
//   a new name in a mapped drive's directory, also at the end of a dangling
//   link                                => "would be a file of drive D: (DIR)"
//   a device (/dev/lp0, /dev/usb/lp0), a FIFO, a regular file elsewhere, a
//   new name elsewhere, a path that cannot be looked at => none: a path that
//                                          does not work fails at its first
//                                          byte, as a printer
// A spooler command (`|lp`) is no path: the caller does not ask.
//
// With --areas the board's files are also the areas' (audit/area_scan.h):
//   an entry of an area's directory, shown or not, or the regular file that a
//   link there leads to                 => "is a file of area N (DIR)"
//   a new name in an area's directory, where every name is a file
//                                       => "would be a file of area N (DIR)"
//   a listing kept outside its area, the areas file
//                                       => "is the listing of area N (PATH)",
//                                          "is the areas file (PATH)"
struct AreaPlaces {
  std::vector<std::string> directories{};  // by area from 1; "" for one not there
  // Files of the areas beyond their directories: what each is, and its path.
  std::vector<std::pair<std::string, std::string>> files{};
};

// A drive directory that the check reads whole is kept in `listed`, when
// given, for the drive scan (listed_directories.h).
std::optional<std::string> output_target_refusal(const std::string& path, OutputUse use,
                                                 const DriveMap& drives,
                                                 const AreaPlaces& areas = {},
                                                 ListedDirectories* listed = nullptr);

// Whether two paths that OutputUse::Document may take name one file: the same
// file (by device and inode, a second hard link too), or the same new name in
// one directory.
bool same_document_target(const std::string& first, const std::string& second);

}  // namespace dl::host
