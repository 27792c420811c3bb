// The bytes of catalogued files, read through the Disk in large sequential
// pieces, one file open at a time, in memory that does not grow with the
// files: two buffers of one piece each.
//
// A file that has gone since the scan (or that is no longer a regular file),
// and one that this user may not read, has no size and no hash, and holds the
// same bytes as no other file. Every other failure of the disk is raised.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/disk/disk.h"

struct XXH3_state_s;

namespace dl {

// A file as the Disk knows it: by drive and DOS name, or, a file of an area
// (--areas), by its host directory and host name.
struct StoredFile {
  char drive;               // A-Y, upper case
  std::string dos_name;     // "NAME.EXT" or "NAME"; an area's file: its host name
  std::string directory{};  // an area's file: its host directory; else ""
};

// XXH3-128 of a file's bytes.
struct ContentHash {
  std::uint64_t low = 0;
  std::uint64_t high = 0;
  bool operator==(const ContentHash&) const = default;
  auto operator<=>(const ContentHash&) const = default;
};

// How a file stands when it is opened for reading.
enum class Reading {
  Readable,
  Gone,         // no such visible file any more
  NotReadable,  // there, but its permissions keep this user out
};

struct FileSize {
  Reading reading = Reading::Gone;
  std::uint64_t bytes = 0;  // Readable only
  bool operator==(const FileSize&) const = default;
};

struct OpenedFile {
  Reading reading = Reading::Gone;
  std::unique_ptr<host::BlockFile> file;  // Readable only
};

// The file opened for reading, or how it stands when it cannot be; raises
// every other failure of the disk.
OpenedFile open_stored_file(host::Disk& disk, const StoredFile& file);

class ContentReader {
 public:
  static constexpr std::size_t kPiece = std::size_t{1} << 20;

  explicit ContentReader(host::Disk& disk);

  FileSize size_of(const StoredFile& file);
  // The file read once from start to end.
  std::optional<ContentHash> hash_of(const StoredFile& file);
  // Compares the files a piece at a time, reading a piece of one, then the
  // same piece of the other, each file opened for its piece alone; stops at
  // the first piece that differs.
  bool same_bytes(const StoredFile& first, const StoredFile& second);

 private:
  struct Piece {
    std::size_t length;
    bool last;  // nothing of the file lies beyond it
  };

  OpenedFile open(const StoredFile& file) { return open_stored_file(disk_, file); }
  std::optional<Piece> read_piece(const StoredFile& file, std::uint64_t offset,
                                  std::vector<std::uint8_t>& buffer);
  void make_buffers();
  XXH3_state_s* hash_state();

  struct StateRelease {
    void operator()(XXH3_state_s* state) const;
  };

  host::Disk& disk_;
  std::unique_ptr<XXH3_state_s, StateRelease> state_;
  std::vector<std::uint8_t> first_;
  std::vector<std::uint8_t> second_;
};

}  // namespace dl
