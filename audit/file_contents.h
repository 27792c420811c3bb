// The bytes of catalogued files, read through the Disk: each drive's files
// (and each area directory) resolved once for all the files read from it
// (drive_files.h), each file opened once for each kind of read, in memory that
// does not grow with the files: one buffer of a file's ends and two of one
// piece each.
//
// A file that has gone since the scan (or that is no longer a regular file),
// and one that this user may not read, has no size and no hash, and holds the
// same bytes as no other file. Every other failure of the disk is raised.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/disk/disk.h"
#include "host/disk/drive_files.h"

struct XXH3_state_s;

namespace dl {

// A file as the Disk knows it: by drive and DOS name, or, a file of an area
// (--areas), by its host directory and host name.
struct StoredFile {
  char drive;               // A-Y, upper case
  std::string dos_name;     // "NAME.EXT" or "NAME"; an area's file: its host name
  std::string directory{};  // an area's file: its host directory; else ""
  bool operator==(const StoredFile&) const = default;
};

// XXH3-128 of a file's bytes, or of its ends.
struct ContentHash {
  std::uint64_t low = 0;
  std::uint64_t high = 0;
  bool operator==(const ContentHash&) const = default;
  auto operator<=>(const ContentHash&) const = default;
};

// How a file stands when it is looked at or opened for reading.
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

// A hash, or how the file stood when it could not be read.
struct FileHash {
  Reading reading = Reading::Gone;
  ContentHash hash{};  // Readable only
};

// The hashes of a file's first kHead bytes and, where they were read, its
// last kHead bytes (those past the first when the file is shorter than both).
struct FileEnds {
  ContentHash head{};
  std::optional<ContentHash> tail;
};

// A byte compare, and how each file stood when it was opened.
struct Comparison {
  bool same = false;
  Reading first = Reading::Gone;
  Reading second = Reading::Gone;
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
  // 256 KiB: larger pieces read no faster from the cache, and take more room.
  static constexpr std::size_t kPiece = std::size_t{256} << 10;
  // The first bytes, and the last, that tell most files of one size apart.
  static constexpr std::size_t kHead = 4096;

  explicit ContentReader(host::Disk& disk);
  ~ContentReader();
  ContentReader(const ContentReader&) = delete;
  ContentReader& operator=(const ContentReader&) = delete;

  // A look at the file, which opens it only where the disk can tell no other
  // way: whether it may be read is left to access() and the reads.
  FileSize size_of(const StoredFile& file);
  // Whether this user may read the file, asked without reading it.
  Reading access(const StoredFile& file);
  // The hash of the first kHead bytes, and, in the same open, of the last
  // kHead when the file is longer than kHead and `tail_wanted` says so of
  // the first. Reading::Readable only.
  Reading ends_of(const StoredFile& file,
                  const std::function<bool(const ContentHash& head)>& tail_wanted, FileEnds& ends);
  // The hash of the last kHead bytes alone, as ends_of() has it.
  FileHash tail_of(const StoredFile& file);
  // The file read once from start to end.
  FileHash hash_of(const StoredFile& file);
  // Compares the files a piece at a time, a piece of one, then the same piece
  // of the other, each opened once; stops at the first piece that differs.
  // The first file stays open for the next compare with the same first file.
  Comparison same_bytes(const StoredFile& first, const StoredFile& second);

 private:
  struct Piece {
    std::size_t length;
    bool last;  // nothing of the file lies beyond it
  };
  OpenedFile open(const StoredFile& file, host::ReadAhead read_ahead);
  host::DriveFiles& files_of(const StoredFile& file);
  // The hash of the last bytes of `file`, whose first kHead bytes are read.
  ContentHash read_tail(host::BlockFile& file);
  static Piece read_piece(host::BlockFile& file, std::uint64_t offset,
                          std::vector<std::uint8_t>& buffer);
  void make_buffers();
  XXH3_state_s* hash_state();

  struct StateRelease {
    void operator()(XXH3_state_s* state) const;
  };

  host::Disk& disk_;
  // Per drive letter, and per area directory, the files as resolved once.
  std::map<char, std::unique_ptr<host::DriveFiles>> drives_;
  std::map<std::string, std::unique_ptr<host::DriveFiles>> areas_;
  std::unique_ptr<XXH3_state_s, StateRelease> state_;
  std::vector<std::uint8_t> ends_;
  std::vector<std::uint8_t> first_;
  std::vector<std::uint8_t> second_;
  // The first file of the last compare, still open.
  std::optional<StoredFile> held_name_;
  std::unique_ptr<host::BlockFile> held_;
};

}  // namespace dl
