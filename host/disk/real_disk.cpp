#include "host/disk/real_disk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <new>
#include <optional>
#include <string_view>
#include <utility>

#include "base/ascii.h"
#include "base/dos_name.h"
#include "base/failure.h"
#include "host/disk/guarded_copy.h"
#include "host/disk/host_error.h"
#include "host/signals/signal_tail.h"

namespace dl::host {
namespace {

[[noreturn]] void raise_host(HostOp operation, int error_number) {
  raise(error_code_for(operation, error_number));
}

// A host file descriptor, closed when it goes.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  Descriptor& operator=(Descriptor&&) = delete;

  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

// Whether a file's bytes are also reached through a shared mapping.
enum class Mapping { None, Shared };

// An open host file. A file opened for writing is also mapped (shared, so the
// mapping is the file itself: every byte read is the file's byte at that
// moment, every byte stored is in the file when the call returns, and nothing
// is held back). Reads and writes inside the file then cost no system call,
// which keeps the work file's record I/O cheap from its first byte on.
//
// The mapping is reserved larger than the file, so that the file grows into it
// without being mapped again; only the bytes before the file's end are ever
// touched through it (a page past the end has nothing behind it). The file
// itself never grows ahead of what is written: a write that reaches past the
// end always goes through pwrite, which extends the file by exactly those
// bytes and reports a full disk. When the file outgrows the reservation, the
// reservation is doubled. A copy that the mapping fails under (a page without
// disk space behind it, a medium fault) is done again by pread or pwrite,
// which report it.
class HostFile : public BlockFile {
 public:
  HostFile(Descriptor descriptor, Mapping mapping) : descriptor_(std::move(descriptor)) {
    size_ = stat_size();
    if (mapping == Mapping::Shared) reserve(std::max(kFirstReservation, size_));
  }
  ~HostFile() override {
    give_back_room();
    unmap();
  }
  HostFile(const HostFile&) = delete;
  HostFile& operator=(const HostFile&) = delete;

  std::size_t read_at(std::uint64_t offset, std::uint8_t* bytes, std::size_t count) override {
    assert(descriptor_.get() >= 0);
    if (offset + count <= size_ && mapped_ != nullptr) {
      if (guarded_copy(bytes, mapped_ + offset, count)) return count;
      unmap();  // pread tells what went wrong, or reads what is there
    }
    return pread_at(offset, bytes, count);
  }

  void write_at(std::uint64_t offset, const std::uint8_t* bytes, std::size_t count) override {
    assert(descriptor_.get() >= 0);
    if (offset + count <= size_ && mapped_ != nullptr) {
      if (guarded_copy(mapped_ + offset, bytes, count)) return;
      unmap();  // pwrite tells what went wrong: no room, a medium fault
    }
    pwrite_at(offset, bytes, count);
  }

  // Only this program writes the files it has open, so the size it has seen
  // is the file's size.
  std::uint64_t size() override { return size_; }

  void set_signal_end(std::uint64_t offset, const std::uint8_t* held, std::size_t held_count,
                      const std::uint8_t* bytes, std::size_t count) override {
    if (tail_ == nullptr) tail_ = std::make_unique<SignalTail>(descriptor_.get());
    tail_->set(offset, held, held_count, bytes, count);
  }

  // Disk blocks allocated past the end, so that no write inside them can find
  // the disk full; a file size limit that the bytes would pass is no room.
  bool make_room(std::uint64_t offset, std::size_t count) override {
    assert(descriptor_.get() >= 0);
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        offset + count > limit.rlim_cur) {
      return false;
    }
    int result;
    do {
      result = ::fallocate(descriptor_.get(), FALLOC_FL_KEEP_SIZE, static_cast<off_t>(offset),
                           static_cast<off_t>(count));
    } while (result != 0 && errno == EINTR);
    if (result != 0) return false;
    room_end_ = std::max(room_end_, offset + count);
    return true;
  }

  void close() override {
    assert(descriptor_.get() >= 0);
    tail_.reset();  // before the descriptor's number can name another file
    give_back_room();
    unmap();
    // On Linux the descriptor is gone even when close reports EINTR.
    if (::close(descriptor_.release()) != 0 && errno != EINTR) raise_host(HostOp::Write, errno);
  }

 private:
  // A work file of 13-byte records reaches about 416 KiB; a few doublings
  // take it there.
  static constexpr std::uint64_t kFirstReservation = 64 * 1024;

  // Kept out of the copies above, which run for every record.
  [[gnu::noinline]] std::size_t pread_at(std::uint64_t offset, std::uint8_t* bytes,
                                         std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
      ssize_t got =
          ::pread(descriptor_.get(), bytes + done, count - done, static_cast<off_t>(offset + done));
      if (got < 0) {
        if (errno == EINTR) continue;
        raise_host(HostOp::Read, errno);
      }
      if (got == 0) break;
      done += static_cast<std::size_t>(got);
    }
    return done;
  }

  [[gnu::noinline]] void pwrite_at(std::uint64_t offset, const std::uint8_t* bytes,
                                   std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
      ssize_t put = ::pwrite(descriptor_.get(), bytes + done, count - done,
                             static_cast<off_t>(offset + done));
      if (put < 0) {
        if (errno == EINTR) continue;
        raise_host(HostOp::Write, errno);
      }
      // A write that takes nothing without saying why is a refused write.
      if (put == 0) raise(kDeviceIoError);
      done += static_cast<std::size_t>(put);
    }
    if (offset + count > size_) {
      size_ = offset + count;
      if (mapped_ != nullptr && size_ > reserved_) reserve(std::max(2 * reserved_, size_));
    }
  }

  std::uint64_t stat_size() {
    struct stat status {};
    if (::fstat(descriptor_.get(), &status) != 0) raise_host(HostOp::Read, errno);
    return static_cast<std::uint64_t>(status.st_size);
  }

  // Maps (or maps again) `length` bytes from the file's start, whole pages.
  // Where the file system cannot map, or no address space is left, every
  // access goes to pread and pwrite from then on.
  void reserve(std::uint64_t length) {
    const std::uint64_t page = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
    length = (length + page - 1) / page * page;
    void* address = mapped_ == nullptr ? ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED,
                                                descriptor_.get(), 0)
                                       : ::mremap(mapped_, reserved_, length, MREMAP_MAYMOVE);
    if (address == MAP_FAILED) {
      unmap();
      return;
    }
    mapped_ = static_cast<std::uint8_t*>(address);
    reserved_ = length;
  }

  // Cutting the file at its own length frees the blocks that make_room took
  // past it and the writes did not reach. The length is asked of the host: a
  // write that failed may have left part of its bytes, and they stay.
  void give_back_room() {
    if (room_end_ <= size_ || descriptor_.get() < 0) return;
    room_end_ = 0;
    struct stat status {};
    if (::fstat(descriptor_.get(), &status) != 0) return;
    while (::ftruncate(descriptor_.get(), status.st_size) != 0 && errno == EINTR) {
    }
  }

  void unmap() {
    if (mapped_ != nullptr) ::munmap(mapped_, reserved_);
    mapped_ = nullptr;
    reserved_ = 0;
  }

  Descriptor descriptor_;
  std::unique_ptr<SignalTail> tail_;  // goes before the descriptor is closed
  std::uint64_t size_ = 0;
  std::uint8_t* mapped_ = nullptr;  // null: reached by system calls only
  std::uint64_t reserved_ = 0;
  std::uint64_t room_end_ = 0;  // make_room's blocks reach this far
};

// A DOS name (at most 12 bytes, none of them 0x00) as two integers that order
// as its bytes do: big-endian and 0x00-filled, so a name comes before every
// longer name that starts with it. Sorting a large directory's names this way
// costs a fraction of sorting the texts.
struct PackedName {
  std::uint64_t high = 0;  // bytes 1-8
  std::uint64_t low = 0;   // bytes 9-12, in the upper half
};

bool operator<(const PackedName& a, const PackedName& b) {
  return a.high != b.high ? a.high < b.high : a.low < b.low;
}

bool operator==(const PackedName& a, const PackedName& b) {
  return a.high == b.high && a.low == b.low;
}

PackedName pack(std::string_view name) {
  assert(name.size() <= kLongestDosName);
  unsigned char bytes[16] = {};
  std::memcpy(bytes, name.data(), name.size());
  PackedName packed;
  for (int i = 0; i < 8; ++i) {
    packed.high = packed.high << 8 | bytes[i];
    packed.low = packed.low << 8 | bytes[8 + i];
  }
  return packed;
}

std::string unpack(const PackedName& packed) {
  char bytes[kLongestDosName];
  std::size_t length = 0;
  for (; length < kLongestDosName; ++length) {
    std::uint64_t word = length < 8 ? packed.high : packed.low;
    auto byte = static_cast<char>(word >> (8 * (7 - length % 8)) & 0xFF);
    if (byte == 0) break;
    bytes[length] = byte;
  }
  return std::string(bytes, length);
}

// Whether a stat's errno says only that there is no file there: the entry
// went, or a link leads nowhere (or nowhere this user may look).
bool finds_nothing(int error_number) {
  switch (error_number) {
    case ENOENT:
    case ENOTDIR:
    case ELOOP:
    case EACCES:
    case ENAMETOOLONG:
    case EOVERFLOW: return true;
    default: return false;
  }
}

// A drive's directory, open for the length of one call.
class Directory {
 public:
  explicit Directory(const std::string& path) : stream_(::opendir(path.c_str())) {
    if (stream_ == nullptr) raise_host(HostOp::List, errno);
    struct stat status {};
    if (::fstat(fd(), &status) != 0) {
      const int error_number = errno;
      ::closedir(stream_);
      raise_host(HostOp::List, error_number);
    }
    owner_ = status.st_uid;
  }
  ~Directory() { ::closedir(stream_); }
  Directory(const Directory&) = delete;
  Directory& operator=(const Directory&) = delete;

  int fd() const { return ::dirfd(stream_); }

  struct Entry {
    std::string dos_name;
    std::string host_name;
  };

  // The DOS names of the visible files, each once, in ascending byte order.
  std::vector<std::string> visible_names() {
    std::vector<PackedName> packed;
    for_each_visible(
        [&](std::string_view dos_name, const char*) { packed.push_back(pack(dos_name)); });
    std::sort(packed.begin(), packed.end());
    packed.erase(std::unique(packed.begin(), packed.end()), packed.end());
    std::vector<std::string> names;
    names.reserve(packed.size());
    for (const PackedName& name : packed) names.push_back(unpack(name));
    return names;
  }

  // Of entries seen by one DOS name, the drive shows the one named exactly so,
  // else the lowest host name; sorted by DOS name, that one comes first.
  static bool shown_first(const Entry& a, const Entry& b) {
    if (a.dos_name != b.dos_name) return a.dos_name < b.dos_name;
    bool a_exact = a.host_name == a.dos_name;
    bool b_exact = b.host_name == b.dos_name;
    if (a_exact != b_exact) return a_exact;
    return a.host_name < b.host_name;
  }

  // Every entry but "." and "..", in host-name order, each with the DOS name
  // it is seen by or why it is not seen; the same choice as find().
  std::vector<HostEntry> host_entries() {
    std::vector<HostEntry> entries;
    std::vector<Entry> regular;
    for_each_entry([&](const dirent& entry) {
      std::string_view name = entry.d_name;
      if (name == "." || name == "..") return;
      std::optional<HiddenReason> hidden;
      switch (kind_of(entry.d_name, entry.d_type)) {
        case Kind::Gone: return;
        case Kind::RegularFile:
          if (std::optional<std::string> dos_name = dos_name_of_host_entry(name)) {
            regular.push_back(Entry{std::move(*dos_name), entry.d_name});
            return;
          }
          hidden = HiddenReason::NotAnEightThreeName;
          break;
        case Kind::Directory: hidden = HiddenReason::Directory; break;
        case Kind::Other: hidden = HiddenReason::NotARegularFile; break;
        case Kind::LinkToOther: hidden = HiddenReason::LinkNotFollowed; break;
        case Kind::BrokenLink: hidden = HiddenReason::BrokenLink; break;
      }
      entries.push_back({entry.d_name, "", hidden, ""});
    });
    std::sort(regular.begin(), regular.end(), shown_first);
    for (std::size_t i = 0; i < regular.size(); ++i) {
      Entry& shown = regular[i];
      entries.push_back({shown.host_name, shown.dos_name, std::nullopt, ""});
      for (; i + 1 < regular.size() && regular[i + 1].dos_name == shown.dos_name; ++i) {
        entries.push_back(
            {regular[i + 1].host_name, "", HiddenReason::SameDosName, shown.host_name});
      }
    }
    std::sort(entries.begin(), entries.end(),
              [](const HostEntry& a, const HostEntry& b) { return a.host_name < b.host_name; });
    return entries;
  }

  // The host name of the visible file seen as `dos_name`: of entries that
  // fold to it, the one named exactly so, else the lowest host name.
  std::optional<std::string> find(const std::string& dos_name) {
    if (!is_dos_name(dos_name)) return std::nullopt;
    // Most lookups end here.
    if (is_regular(dos_name.c_str(), DT_UNKNOWN)) return dos_name;
    std::optional<std::string> lowest;
    for_each_visible([&](std::string_view folded, const char* host_name) {
      if (folded == dos_name && (!lowest || host_name < *lowest)) lowest = host_name;
    });
    return lowest;
  }

  // What the entry `host_name` points to when it is a symbolic link that may
  // be followed; none for any other entry. The link is read once, so the
  // link that was judged is the link that is followed.
  std::optional<std::string> trusted_link_target(const std::string& host_name) const {
    const int link_fd = ::openat(fd(), host_name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (link_fd < 0) return std::nullopt;
    Descriptor link(link_fd);
    struct stat status {};
    if (::fstat(link.get(), &status) != 0) raise_host(HostOp::Open, errno);
    if (!S_ISLNK(status.st_mode) || !trusts(status.st_uid)) return std::nullopt;
    std::string target(PATH_MAX, '\0');
    const ssize_t length = ::readlinkat(link.get(), "", target.data(), target.size());
    if (length <= 0 || static_cast<std::size_t>(length) == target.size()) return std::nullopt;
    target.resize(static_cast<std::size_t>(length));
    return target;
  }

  // True when the entry `host_name` itself is a symbolic link, whoever owns it.
  bool is_link(const std::string& host_name) const {
    struct stat status {};
    return stat_entry(host_name.c_str(), AT_SYMLINK_NOFOLLOW, status) && S_ISLNK(status.st_mode);
  }

 private:
  // Calls `visit(entry)` for every entry of the directory, in its own order.
  template <typename Visit>
  void for_each_entry(Visit&& visit) {
    ::rewinddir(stream_);
    for (;;) {
      errno = 0;
      const dirent* entry = ::readdir(stream_);
      if (entry == nullptr) {
        if (errno != 0) raise_host(HostOp::List, errno);
        return;
      }
      visit(*entry);
    }
  }

  // Calls `visit(dos_name, host_name)` for every visible entry, in the
  // directory's own order.
  template <typename Visit>
  void for_each_visible(Visit&& visit) {
    for_each_entry([&](const dirent& entry) {
      char folded[kLongestDosName];
      std::size_t length = fold_host_entry(entry.d_name, folded);
      if (length != 0 && is_regular(entry.d_name, entry.d_type)) {
        visit(std::string_view(folded, length), entry.d_name);
      }
    });
  }

  // A link is followed only when its owner is root, the owner of the
  // directory or the user running the program, the rule Linux applies to
  // links in sticky directories: a caller's link to a file that only its owner
  // may read is then no way to have the audit copy that file into its report.
  bool trusts(uid_t link_owner) const {
    return link_owner == 0 || link_owner == owner_ || link_owner == ::geteuid();
  }

  // A trusted symbolic link counts as what it points to; any other link, a
  // dangling or looping one among them, is no file.
  bool is_regular(const char* host_name, unsigned char type) const {
    if (type == DT_REG) return true;
    if (type != DT_LNK && type != DT_UNKNOWN) return false;
    struct stat status {};
    if (!stat_entry(host_name, AT_SYMLINK_NOFOLLOW, status)) return false;
    if (S_ISREG(status.st_mode)) return true;
    if (!S_ISLNK(status.st_mode) || !trusts(status.st_uid)) return false;
    return stat_entry(host_name, 0, status) && S_ISREG(status.st_mode);
  }

  // False when there is no such entry (or no file behind a link).
  bool stat_entry(const char* host_name, int flags, struct stat& status) const {
    if (::fstatat(fd(), host_name, &status, flags) == 0) return true;
    if (!finds_nothing(errno)) raise_host(HostOp::List, errno);
    return false;
  }

  // What an entry is, with symbolic links looked through as is_regular()
  // does; Gone when it went since it was listed. LinkToOther is a link to
  // anything but a regular file, or one whose owner is not trusted.
  enum class Kind { Gone, RegularFile, Directory, Other, LinkToOther, BrokenLink };

  Kind kind_of(const char* host_name, unsigned char type) const {
    switch (type) {
      case DT_REG: return Kind::RegularFile;
      case DT_DIR: return Kind::Directory;
      case DT_LNK: return link_kind(host_name);
      case DT_UNKNOWN: break;
      default: return Kind::Other;
    }
    struct stat status {};
    if (::fstatat(fd(), host_name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT) return Kind::Gone;
      raise_host(HostOp::List, errno);
    }
    if (S_ISLNK(status.st_mode)) return link_kind(host_name);
    if (S_ISDIR(status.st_mode)) return Kind::Directory;
    if (S_ISREG(status.st_mode)) return Kind::RegularFile;
    return Kind::Other;
  }

  Kind link_kind(const char* host_name) const {
    struct stat status {};
    if (!stat_entry(host_name, AT_SYMLINK_NOFOLLOW, status)) return Kind::Gone;
    if (!trusts(status.st_uid)) return Kind::LinkToOther;
    if (!stat_entry(host_name, 0, status)) return Kind::BrokenLink;
    return S_ISREG(status.st_mode) ? Kind::RegularFile : Kind::LinkToOther;
  }

  DIR* stream_;
  uid_t owner_ = 0;
};

constexpr int kOpenFlags = O_NONBLOCK | O_CLOEXEC | O_NOCTTY;

// A descriptor opened with O_NONBLOCK, which keeps a FIFO put in a file's
// place from blocking the open, made blocking again once it is known to be a
// regular file; none when it is something else.
std::optional<Descriptor> regular_only(Descriptor descriptor, int flags, HostOp operation) {
  struct stat status {};
  if (::fstat(descriptor.get(), &status) != 0) raise_host(operation, errno);
  if (!S_ISREG(status.st_mode)) return std::nullopt;
  if (::fcntl(descriptor.get(), F_SETFL, flags) != 0) raise_host(operation, errno);
  return descriptor;
}

// Opens a visible file for reading; none when it has gone or turned into
// something other than a regular file (or a link that may not be followed)
// since it was found.
std::optional<Descriptor> open_for_reading(const Directory& directory,
                                           const std::string& host_name) {
  int fd = ::openat(directory.fd(), host_name.c_str(), O_RDONLY | O_NOFOLLOW | kOpenFlags);
  if (fd < 0 && errno == ELOOP) {
    std::optional<std::string> target = directory.trusted_link_target(host_name);
    if (!target) return std::nullopt;
    fd = ::openat(directory.fd(), target->c_str(), O_RDONLY | kOpenFlags);
  }
  if (fd < 0) {
    if (errno == ENOENT || errno == ELOOP || errno == ENOTDIR) return std::nullopt;
    raise_host(HostOp::Open, errno);
  }
  return regular_only(Descriptor(fd), O_RDONLY, HostOp::Open);
}

// Opens a file to be written in place; none when the entry is a link, a file
// that has other names too, or no regular file any more: then it is not the
// program's own file, and it is replaced by one.
std::optional<Descriptor> open_own_file(const Directory& directory, const std::string& host_name) {
  // A second name is seen before the open as well: the open would refuse it
  // when this user may not write the file (or it is a program that runs),
  // and it is to be replaced, not written.
  struct stat entry {};
  if (::fstatat(directory.fd(), host_name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return std::nullopt;
    raise_host(HostOp::Update, errno);
  }
  if (S_ISREG(entry.st_mode) && entry.st_nlink != 1) return std::nullopt;
  const int fd = ::openat(directory.fd(), host_name.c_str(), O_RDWR | O_NOFOLLOW | kOpenFlags);
  if (fd < 0) {
    if (errno == ENOENT || errno == ELOOP) return std::nullopt;
    raise_host(HostOp::Update, errno);
  }
  Descriptor descriptor(fd);
  struct stat status {};
  if (::fstat(descriptor.get(), &status) != 0) raise_host(HostOp::Update, errno);
  if (status.st_nlink != 1) return std::nullopt;
  return regular_only(std::move(descriptor), O_RDWR, HostOp::Update);
}

// Removes an entry; only the name goes, never what a link points to.
void remove_entry(const Directory& directory, const std::string& host_name) {
  if (::unlinkat(directory.fd(), host_name.c_str(), 0) != 0 && errno != ENOENT) {
    raise_host(HostOp::Make, errno);
  }
}

// Makes a new empty regular file, mode 0644 less the umask. A symbolic link
// at the name is removed first; any other entry of that name (a directory)
// is left alone, and the file cannot be made. O_EXCL never follows a link, so
// a link put there in between also fails the make rather than being written
// through.
Descriptor make_file(const Directory& directory, const std::string& dos_name) {
  if (!is_dos_name(dos_name)) raise(kTooManyFiles);
  if (directory.is_link(dos_name)) remove_entry(directory, dos_name);
  Descriptor descriptor(::openat(directory.fd(), dos_name.c_str(),
                                 O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY,
                                 0644));
  if (descriptor.get() < 0) raise_host(HostOp::Make, errno);
  return descriptor;
}

}  // namespace

RealDisk::RealDisk(DriveMap drives, char current_drive)
    : drives_(std::move(drives)), current_drive_(current_drive) {
  assert(drives_.has(current_drive_));
}

bool RealDisk::has_drive(char letter) const {
  return letter >= kFirstDrive && letter <= kLastDrive && drives_.has(letter);
}

char RealDisk::current_drive() const { return current_drive_; }

std::vector<std::string> RealDisk::list(char letter) {
  if (!has_drive(letter)) return {};
  return guard_memory(kOutOfMemory, [&]() -> std::vector<std::string> {
    Directory directory(drives_.directory(letter));
    return directory.visible_names();
  });
}

bool RealDisk::exists(char letter, const std::string& dos_name) {
  if (!has_drive(letter)) return false;
  return guard_memory(kOutOfMemory, [&]() -> bool {
    Directory directory(drives_.directory(letter));
    return directory.find(ascii_upper(dos_name)).has_value();
  });
}

std::unique_ptr<BlockFile> RealDisk::open(char letter, const std::string& dos_name, Access access) {
  if (!has_drive(letter)) {
    if (access == Access::Read) return nullptr;
    raise(kDiskNotReady);
  }
  return guard_memory(kOutOfMemory, [&]() -> std::unique_ptr<BlockFile> {
    Directory directory(drives_.directory(letter));
    const std::string wanted = ascii_upper(dos_name);
    std::optional<std::string> found = directory.find(wanted);
    switch (access) {
      case Access::Read: {
        if (!found) return nullptr;
        std::optional<Descriptor> opened = open_for_reading(directory, *found);
        if (!opened) return nullptr;
        // Files opened for reading are read from start to end; a read-ahead
        // of the kernel's larger window serves that. Only advice: its
        // failure changes nothing.
        ::posix_fadvise(opened->get(), 0, 0, POSIX_FADV_SEQUENTIAL);
        return std::make_unique<HostFile>(std::move(*opened), Mapping::None);
      }
      case Access::ReadWrite: {
        if (found) {
          std::optional<Descriptor> opened = open_own_file(directory, *found);
          if (opened) return std::make_unique<HostFile>(std::move(*opened), Mapping::Shared);
          // A link or a second name: whatever it reaches is not written.
          remove_entry(directory, *found);
        }
        return std::make_unique<HostFile>(make_file(directory, wanted), Mapping::Shared);
      }
      case Access::Replace: {
        // The old entry goes, not its content: a link or a second name is
        // removed, and whatever it reaches is left as it was.
        if (found) remove_entry(directory, *found);
        return std::make_unique<HostFile>(make_file(directory, wanted), Mapping::Shared);
      }
    }
    assert(false);
    return nullptr;
  });
}

std::vector<HostEntry> RealDisk::host_entries(char letter) {
  if (!has_drive(letter)) return {};
  return guard_memory(kOutOfMemory, [&]() -> std::vector<HostEntry> {
    Directory directory(drives_.directory(letter));
    return directory.host_entries();
  });
}

void RealDisk::remove(char letter, const std::string& dos_name) {
  if (!has_drive(letter)) raise(kDiskNotReady);
  guard_memory(kOutOfMemory, [&] {
    Directory directory(drives_.directory(letter));
    std::optional<std::string> found = directory.find(ascii_upper(dos_name));
    if (!found) raise(kFileNotFound);
    if (::unlinkat(directory.fd(), found->c_str(), 0) != 0) raise_host(HostOp::Delete, errno);
  });
}

}  // namespace dl::host
