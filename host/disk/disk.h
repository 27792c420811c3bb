// The drives of the program, as the host provides them: drive letters mapped to
// host directories or to directories of FAT disk images, each holding files
// known by their 8.3 DOS names.
//
// Failures are raised as ErrorCodes (host_error.h maps the host's errno).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/packed_name.h"
#include "host/disk/directory_stamp.h"

namespace dl::host {

class DriveFiles;
class FileMapping;

// A day of the calendar: the day a file was last changed, as a directory
// listing shows it.
struct FileDate {
  int year = 0;   // 1980 and on for a DOS date
  int month = 0;  // 1-12
  int day = 0;    // 1-31
  bool operator==(const FileDate&) const = default;
};

// A regular file's size and the day it was last changed.
struct FileFacts {
  std::uint64_t size = 0;
  std::optional<FileDate> date{};
};

// An open host file, read and written at byte offsets.
class BlockFile {
 public:
  // Releases the file without reporting anything; call close() to hear of a
  // failure that the host reports only when the file is released.
  virtual ~BlockFile() = default;
  // Reads up to `count` bytes at `offset`; fewer (0 included) at the end.
  virtual std::size_t read_at(std::uint64_t offset, std::uint8_t* bytes, std::size_t count) = 0;
  // Writes all `count` bytes at `offset`, extending the file as needed. A
  // failure may leave part of the bytes written.
  virtual void write_at(std::uint64_t offset, const std::uint8_t* bytes, std::size_t count) = 0;
  virtual std::uint64_t size() = 0;
  // The day of its last change, by the local time of the host as DOS kept
  // it; none when the file does not tell.
  virtual std::optional<FileDate> date() { return std::nullopt; }
  // Should a signal end the process before the next call, the file is to end
  // at `offset` with the `held_count` bytes at `held`, which the caller leaves
  // as they are until its next call, and then the `count` bytes (at most 256)
  // at `bytes`, copied now; the signal's handler writes them there
  // (fatal_signals.h). A file that cannot is left as it is.
  virtual void set_signal_end(std::uint64_t offset, const std::uint8_t* held,
                              std::size_t held_count, const std::uint8_t* bytes,
                              std::size_t count) {
    (void)offset;
    (void)held;
    (void)held_count;
    (void)bytes;
    (void)count;
  }
  // Takes room on the disk for the bytes from `offset` to `offset + count`,
  // so that writing them later cannot find the disk full; the file's length
  // stays as it is, and room past its end is given back when it is closed.
  // False when the host cannot promise that (no room, a file size limit, no
  // means to); nothing is raised.
  virtual bool make_room(std::uint64_t offset, std::size_t count) {
    (void)offset;
    (void)count;
    return false;
  }
  // The part of the file mapped into memory, for copies that make no call
  // through the file (file_mapping.h); null when the file is not mapped. It
  // lasts as long as the file.
  virtual FileMapping* mapping() { return nullptr; }
  // Releases the file; raises what the host reports then (as a write would).
  // Nothing may be called after it, whether it raised or not.
  virtual void close() = 0;
};

enum class Access {
  Read,       // an existing file, for reading; null when there is none
  ReadWrite,  // an existing file with its content, or a new empty one
  Replace     // an existing file is deleted and a new empty one made
};

// Why an entry of a drive's directory is no file of the drive.
enum class HiddenReason {
  NotAnEightThreeName,  // the name, in upper case, is no valid 8.3 name
  SameDosName,          // another entry is seen by the same DOS name
  Directory,
  NotARegularFile,  // a device, FIFO or socket
  LinkNotFollowed,  // a symbolic link to anything but a regular file, or one
                    // that the host does not follow for its owner
  BrokenLink,       // a symbolic link that leads nowhere, or to itself
};

// One entry of a drive's directory as the host holds it.
struct HostEntry {
  std::string host_name;
  std::string dos_name;  // the name the drive shows it by; "" when hidden
  std::optional<HiddenReason> hidden;
  std::string shown_twin;  // SameDosName: the host name of the entry the drive shows
};

// A visible file of a drive as one pass over its directory sees it: its DOS
// name, and which of its bytes are lower-case letters in the host name, which
// is the DOS name but for those (the host file "Zed.doc" is "ZED.DOC" with
// bits 10, 9, 7, 6 and 5 set: bit 11 - i for byte i). Of two host names that
// fold to one DOS name, the lower `lower_case` is the lower host name.
struct SeenFile {
  PackedName dos_name{};
  std::uint16_t lower_case = 0;
};

// The host name of `file`.
inline std::string host_name_of(const SeenFile& file) {
  std::string name = unpack(file.dos_name);
  for (std::size_t i = 0; i < name.size(); ++i) {
    if ((file.lower_case >> (11 - i) & 1) != 0) name[i] = static_cast<char>(name[i] | 0x20);
  }
  return name;
}

// Whether a pass over a drive's directory gathers the entries it hides.
enum class HiddenEntries { Gathered, Left };

// What one pass over a drive's directory sees (Disk::seen_entries).
struct SeenEntries {
  std::vector<SeenFile> visible{};  // as Disk::list() gives them, in its order
  std::vector<HostEntry> hidden{};  // as Disk::host_entries() gives them, in its order
};

// A host directory of --areas, named by path beside the drives and open while
// the object lives. What its entries are follows the drives' rule for links
// (a symbolic link counts as the regular file it leads to only when the host
// follows it for its owner), but any name is a file's name: long, lower-case
// and dot names are there as they are. Nothing is cached: files may come and
// go between calls.
class AreaDirectory {
 public:
  virtual ~AreaDirectory() = default;
  // Every entry but "." and "..", in the directory's own order (whoever
  // needs another sorts what it keeps): a regular file with no `hidden`,
  // anything else with why it is no file (Directory, NotARegularFile,
  // LinkNotFollowed, BrokenLink); `dos_name` and `shown_twin` stay empty. A
  // size is asked for when it is needed (size_of), which spares a look at
  // each file of the directory.
  virtual std::vector<HostEntry> entries() = 0;
  // The size of the regular file `host_name` (a trusted link's file); none
  // when there is no such file.
  virtual std::optional<std::uint64_t> size_of(const std::string& host_name) = 0;
  // The same file's size and its date, as BlockFile::date() gives it, from
  // the one look that finds it; none when there is no such file.
  virtual std::optional<FileFacts> facts_of(const std::string& host_name) = 0;
  // The regular file `host_name`, opened for reading as a drive's files are:
  // null when it is not there or is no regular file (nor a trusted link to
  // one); 53 "File not found" when it may not be read.
  virtual std::unique_ptr<BlockFile> open(const std::string& host_name) = 0;
};

// A DOS name here is the upper-case form "NAME.EXT", or "NAME" without
// extension, as a program would write it: no blanks, no drive. A name that is
// not a valid 8.3 name (dos_name.h) names no file: it is never found, and
// making it raises 67 "Too many files".
class Disk {
 public:
  virtual ~Disk() = default;
  // True when `letter` (A-Y, upper case) is mapped to a host directory or an
  // image.
  virtual bool has_drive(char letter) const = 0;
  // The current drive's letter.
  virtual char current_drive() const = 0;
  // The visible files of the drive's directory, by DOS name, in the drive's
  // own order: ascending byte order for a host directory, the order of the
  // entries for an image (whose names are its bytes as stored). An unmapped
  // letter has none. A missing mapped directory raises 71.
  virtual std::vector<std::string> list(char letter) = 0;
  // False for an unmapped letter; a missing mapped directory raises 71.
  virtual bool exists(char letter, const std::string& dos_name) = 0;
  // Null only for Access::Read when no visible file has that name (and for an
  // unmapped letter); every other failure is raised. Making a file on an
  // unmapped letter raises 71.
  virtual std::unique_ptr<BlockFile> open(char letter, const std::string& dos_name,
                                          Access access) = 0;
  // Raises 53 when there is no such file, 71 for an unmapped letter.
  virtual void remove(char letter, const std::string& dos_name) = 0;

  // Every entry of the drive's directory but "." and "..", the hidden ones
  // with why, in ascending byte order of host names. The listing looks at no
  // entry the directory already says is a file (no stat of its own): a size
  // is the business of whoever opens the file. An unmapped letter has none; a
  // missing mapped directory raises 71. A disk that hides nothing of the host's gives its files, in
  // its own order, under their DOS names.
  virtual std::vector<HostEntry> host_entries(char letter) {
    std::vector<HostEntry> entries;
    for (std::string& name : list(letter)) entries.push_back({name, name, std::nullopt, ""});
    return entries;
  }

  // The stamp of the drive's directory now (directory_stamp.h), for a caller
  // that lists it and wants to know later whether it is still as listed. None
  // when the disk cannot vouch for that: an unmapped letter, an image, a
  // directory just changed or not there; such a directory is listed again.
  // Raises nothing.
  virtual std::optional<DirectoryStamp> directory_stamp(char letter) {
    (void)letter;
    return std::nullopt;
  }

  // list() and, when `hidden` is Gathered, the hidden entries of
  // host_entries() from one pass over the directory, the same failures
  // raised. A disk that hides nothing gives list() as its own names.
  virtual SeenEntries seen_entries(char letter, HiddenEntries hidden) {
    (void)hidden;
    SeenEntries seen;
    for (const std::string& name : list(letter)) seen.visible.push_back({pack(name), 0});
    return seen;
  }

  // The files of the drive, for looking at and reading many of them in a row
  // (drive_files.h). An unmapped letter has none: every file is gone. A
  // missing mapped directory raises 71, now or at the first look.
  virtual std::unique_ptr<DriveFiles> drive_files(char letter);

  // A host directory of --areas, named by path beside the drives
  // (area_directory.h); null when there is none there. A disk of drives
  // alone has none.
  virtual std::unique_ptr<AreaDirectory> open_area_directory(const std::string& path) {
    (void)path;
    return nullptr;
  }
};

}  // namespace dl::host
