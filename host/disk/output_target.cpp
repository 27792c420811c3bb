#include "host/disk/output_target.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "base/dos_name.h"
#include "host/disk/directory_records.h"
#include "host/disk/fat/image_location.h"
#include "host/disk/listed_directories.h"
#include "host/system.h"

namespace dl::host {
namespace {

struct FileId {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileId&) const = default;
};

FileId id_of(const struct stat& status) { return FileId{status.st_dev, status.st_ino}; }

std::optional<FileId> id_of_path(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  return id_of(status);
}

std::string parent_of(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string last_name_of(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The path that open() would reach: the links of its last part followed, also
// a dangling one, whose target open(O_CREAT) would make.
std::string follow_links(std::string path) {
  for (int hop = 0; hop < 40; ++hop) {
    std::string target(4096, '\0');
    const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    if (length <= 0 || static_cast<std::size_t>(length) == target.size()) break;
    target.resize(static_cast<std::size_t>(length));
    path = target.front() == '/' ? target : parent_of(path) + "/" + target;
  }
  return path;
}

std::string drive_text(char letter, const DriveMap& drives) {
  return std::string("drive ") + letter + ": (" + drives.directory(letter) + ")";
}

std::string area_text(std::size_t area, const AreaPlaces& areas) {
  return "area " + std::to_string(area + 1) + " (" + areas.directories[area] + ")";
}

// The letter whose directory drive `directory` is, by device and inode.
std::optional<char> drive_of_directory(const std::string& directory, const DriveMap& drives) {
  const std::optional<FileId> id = id_of_path(directory);
  if (!id) return std::nullopt;
  for (char letter = kFirstDrive; letter <= kLastDrive; ++letter) {
    if (drives.has(letter) && id_of_path(drives.directory(letter)) == id) return letter;
  }
  return std::nullopt;
}

// Whether `directory` is drive C's, the drive where the run keeps its own
// files, and no other drive's.
bool is_drive_c_alone(const std::string& directory, const DriveMap& drives) {
  const std::optional<FileId> id = id_of_path(directory);
  if (!id || !drives.has('C') || id_of_path(drives.directory('C')) != id) return false;
  for (char letter = kFirstDrive; letter <= kLastDrive; ++letter) {
    if (letter != 'C' && drives.has(letter) && id_of_path(drives.directory(letter)) == id) {
      return false;
    }
  }
  return true;
}

// An entry of a drive's directory that the target may be anyway: the
// document's own earlier file under a name no drive can show, which the
// document replaces by that name alone.
struct OwnEntry {
  std::optional<FileId> directory;
  std::string name;
};

// Whether `file` is an entry of the directory `directory`, or the regular file
// that a symbolic link there leads to, other than `own`. A directory that
// cannot be read has no entries the run could see either. The entries of
// drive `letter`'s directory read to the end are kept in `listed`, when
// given, for the drive's scan.
bool is_entry_of(const std::string& directory, FileId file, const OwnEntry& own,
                 ListedDirectories* listed = nullptr, char letter = 0) {
  const system::Fd stream(
      ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC));
  if (!stream.is_open()) return false;
  const int fd = stream.get();
  struct Keeping {
    ListedDirectories* listed;
    ~Keeping() {
      if (listed != nullptr) listed->abandon();
    }
  } keeping{listed != nullptr && listed->begin(letter, fd) ? listed : nullptr};
  struct stat status {};
  const bool own_directory =
      own.directory && ::fstat(fd, &status) == 0 && id_of(status) == *own.directory;
  // An entry that is no link is on the directory's own device and is told by
  // the inode the directory gives for it; only a link, or an entry the
  // directory says nothing of, needs a look (a board's thousands of files cost
  // no stat, nor a look at their names).
  const bool same_device = ::fstat(fd, &status) == 0 && status.st_dev == file.device;
  auto is_the_file = [&](const dirent& entry) {
    const bool plain = entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN;
    if (plain && (!same_device || entry.d_ino != file.inode)) return false;
    if (is_dot_entry(entry.d_name)) return false;
    if (own_directory && entry.d_name == own.name) return false;
    if (::fstatat(fd, entry.d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) return false;
    if (id_of(status) == file) return true;
    return S_ISLNK(status.st_mode) && ::fstatat(fd, entry.d_name, &status, 0) == 0 &&
           S_ISREG(status.st_mode) && id_of(status) == file;
  };
  alignas(dirent64) char buffer[32 * 1024];
  for (;;) {
    const ssize_t got = ::getdents64(fd, buffer, sizeof buffer);
    // A listing that failed on the way is not the directory's.
    if (got < 0) return false;
    if (got == 0) break;
    const auto size = static_cast<std::size_t>(got);
    if (keeping.listed != nullptr && !keeping.listed->add(buffer, size)) keeping.listed = nullptr;
    bool found = false;
    for_each_record(buffer, size,
                    [&](const dirent& entry) { found = found || is_the_file(entry); });
    if (found) return true;
  }
  if (keeping.listed != nullptr) {
    keeping.listed->end();
    keeping.listed = nullptr;
  }
  return false;
}

// The terminal that /dev/tty stands for in this process, from the tty_nr
// field of /proc/self/stat; none without a controlling terminal.
std::optional<dev_t> controlling_terminal() {
  std::unique_ptr<FILE, int (*)(FILE*)> stat_file(std::fopen("/proc/self/stat", "re"),
                                                  &std::fclose);
  if (!stat_file) return std::nullopt;
  char line[1024];
  if (std::fgets(line, sizeof line, stat_file.get()) == nullptr) return std::nullopt;
  // The name in parentheses may hold anything; the fields follow the last ')'.
  const char* after = std::strrchr(line, ')');
  unsigned long long tty = 0;
  if (after == nullptr || std::sscanf(after + 1, " %*c %*d %*d %*d %llu", &tty) != 1 || tty == 0) {
    return std::nullopt;
  }
  return makedev((tty >> 8) & 0xfff, (tty & 0xff) | ((tty >> 12) & 0xfff00));
}

// Why a character device may not be the printer: it is the device of one of
// the program's streams, by another node of it or by /dev/tty; none else.
std::optional<std::string> stream_device_refusal(const struct stat& reached) {
  if (!S_ISCHR(reached.st_mode)) return std::nullopt;
  std::optional<dev_t> device = reached.st_rdev;
  if (reached.st_rdev == makedev(5, 0)) device = controlling_terminal();
  if (!device) return std::nullopt;
  const char* const streams[] = {"input", "output", "error"};
  for (int fd = 0; fd <= 2; ++fd) {
    struct stat status {};
    if (::fstat(fd, &status) == 0 && S_ISCHR(status.st_mode) && status.st_rdev == *device) {
      return std::string("is the program's own standard ") + streams[fd];
    }
  }
  return std::nullopt;
}

// Why the run may not write `file`, the file that the target reaches; none
// when it may. `own` is an entry that does not count (OwnEntry).
std::optional<std::string> forbidden_file_refusal(FileId file, const DriveMap& drives,
                                                  const AreaPlaces& areas, const OwnEntry& own,
                                                  ListedDirectories* listed) {
  const char* const streams[] = {"input", "output", "error"};
  for (int fd = 0; fd <= 2; ++fd) {
    struct stat status {};
    if (::fstat(fd, &status) == 0 && id_of(status) == file) {
      return std::string("is the program's own standard ") + streams[fd];
    }
  }
  if (id_of_path("/proc/self/exe") == file) return "is the program itself";
  for (char letter = kFirstDrive; letter <= kLastDrive; ++letter) {
    if (!drives.has(letter)) continue;
    const fat::DriveTarget drive = fat::drive_target(drives.directory(letter));
    if (drive.kind == fat::DriveKind::Image) {
      if (id_of_path(drive.image.image) == file) {
        return "is the disk image of drive " + std::string(1, letter) + ": (" + drive.image.image +
               ")";
      }
    } else if (is_entry_of(drives.directory(letter), file, own, listed, letter)) {
      return "is a file of " + drive_text(letter, drives);
    }
  }
  for (std::size_t area = 0; area < areas.directories.size(); ++area) {
    const std::string& directory = areas.directories[area];
    if (!directory.empty() && is_entry_of(directory, file, {})) {
      return "is a file of " + area_text(area, areas);
    }
  }
  for (const auto& [what, path] : areas.files) {
    if (id_of_path(path) == file) return "is " + what + " (" + path + ")";
  }
  return std::nullopt;
}

// The area whose directory `directory` is, by device and inode.
std::optional<std::size_t> area_of_directory(const std::string& directory,
                                             const AreaPlaces& areas) {
  const std::optional<FileId> id = id_of_path(directory);
  if (!id) return std::nullopt;
  for (std::size_t area = 0; area < areas.directories.size(); ++area) {
    if (!areas.directories[area].empty() && id_of_path(areas.directories[area]) == id) return area;
  }
  return std::nullopt;
}

const char* kind_of(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISLNK(mode)) return "a symbolic link";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISFIFO(mode)) return "a FIFO";
  return "a socket";
}

std::optional<std::string> document_refusal(const std::string& path, const DriveMap& drives,
                                            const AreaPlaces& areas, ListedDirectories* listed) {
  const std::string name = last_name_of(path);
  // The one entry the document may replace in a drive's directory: its own
  // name in drive C's, where the run keeps its files, when no drive can show
  // it (the nightly audit.json beside BBS.ERR). Another name of the same file
  // is not, nor any entry of a board's other drives.
  OwnEntry own;
  if (!dos_name_of_host_entry(name) && is_drive_c_alone(parent_of(path), drives)) {
    own = {id_of_path(parent_of(path)), name};
  }
  struct stat reached {};
  if (::stat(path.c_str(), &reached) == 0) {
    if (std::optional<std::string> refusal =
            forbidden_file_refusal(id_of(reached), drives, areas, own, listed)) {
      return refusal;
    }
  }
  struct stat itself {};
  if (::lstat(path.c_str(), &itself) == 0) {
    if (S_ISREG(itself.st_mode)) return std::nullopt;
    return "is " + std::string(kind_of(itself.st_mode)) + ", not a regular file";
  }
  if (errno != ENOENT) return std::nullopt;
  if (std::optional<std::size_t> area = area_of_directory(parent_of(path), areas)) {
    return "would be a file of " + area_text(*area, areas);
  }
  if (!dos_name_of_host_entry(name)) return std::nullopt;
  if (std::optional<char> letter = drive_of_directory(parent_of(path), drives)) {
    return "would be a file of " + drive_text(*letter, drives);
  }
  return std::nullopt;
}

std::optional<std::string> printer_refusal(const std::string& path, const DriveMap& drives,
                                           const AreaPlaces& areas, ListedDirectories* listed) {
  struct stat reached {};
  if (::stat(path.c_str(), &reached) == 0) {
    if (std::optional<std::string> refusal =
            forbidden_file_refusal(id_of(reached), drives, areas, {}, listed)) {
      return refusal;
    }
    return stream_device_refusal(reached);
  }
  // A file behind a path that cannot be looked at is not made, nor a missing
  // device (device_printer.h): the first byte fails there, as a printer.
  if (errno != ENOENT) return std::nullopt;
  const std::string made = follow_links(path);
  if (made.rfind("/dev/", 0) == 0) return std::nullopt;
  if (std::optional<char> letter = drive_of_directory(parent_of(made), drives)) {
    return "would be a file of " + drive_text(*letter, drives);
  }
  if (std::optional<std::size_t> area = area_of_directory(parent_of(made), areas)) {
    return "would be a file of " + area_text(*area, areas);
  }
  return std::nullopt;
}

}  // namespace

bool same_document_target(const std::string& first, const std::string& second) {
  const std::optional<FileId> first_file = id_of_path(first);
  const std::optional<FileId> second_file = id_of_path(second);
  if (first_file || second_file) return first_file == second_file;
  const std::optional<FileId> directory = id_of_path(parent_of(first));
  return directory && directory == id_of_path(parent_of(second)) &&
         last_name_of(first) == last_name_of(second);
}

std::optional<std::string> output_target_refusal(const std::string& path, OutputUse use,
                                                 const DriveMap& drives, const AreaPlaces& areas,
                                                 ListedDirectories* listed) {
  if (path.empty()) return std::nullopt;
  return use == OutputUse::Document ? document_refusal(path, drives, areas, listed)
                                    : printer_refusal(path, drives, areas, listed);
}

}  // namespace dl::host
