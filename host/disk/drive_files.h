// The files of one drive looked at and opened one after another, for a caller
// that reads many of them in a row (the content checks): the drive is resolved
// once for all of them, and a directory drive keeps its directory open, so a
// look at a file is a look at one entry, with no open of the file and no new
// resolution of the drive's path.
//
// Files are named by DOS name (disk.h) and are what Disk::open finds for
// Access::Read, by the same rules: the same entry, the trust rule for links
// (host_directory.h), and a file this user may not read found as such. Nothing
// of a file is cached: files may come and go between calls.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/disk/disk.h"

namespace dl::host {

// How a file stands when it is looked at.
enum class FileState {
  Readable,
  Gone,         // no such visible file
  NotReadable,  // there, but its permissions keep this user out
};

struct FileLook {
  FileState state = FileState::Gone;
  std::uint64_t size = 0;  // Readable only
  bool operator==(const FileLook&) const = default;
};

// How an opened file is to be read, which the host may tell its read-ahead.
enum class ReadAhead {
  Sequential,  // from start to end
  Pieces,      // a few small pieces
};

class DriveFiles {
 public:
  virtual ~DriveFiles() = default;
  // Whether the file is there, and its size. Whether this user may read it
  // is access()'s: Readable says only that the file is there, unless the
  // drive learns more without asking. Every failure but the three states is
  // raised, here and below.
  virtual FileLook look(const std::string& dos_name) = 0;
  // Whether this user may read the file, as an open would find.
  virtual FileState access(const std::string& dos_name) = 0;
  // As Disk::open for Access::Read: null when there is no such file; 53 "File
  // not found" when it may not be read.
  virtual std::unique_ptr<BlockFile> open(const std::string& dos_name, ReadAhead read_ahead) = 0;
};

// Files looked at by opening each: for a disk that can do no better. A look
// then tells NotReadable itself, and access() opens the file again.
std::unique_ptr<DriveFiles> files_opened_each_time(Disk& disk, char letter);

}  // namespace dl::host
