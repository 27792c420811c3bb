#include "host/real_disk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>
#include <optional>
#include <utility>

#include "base/failure.h"
#include "host/dos_name.h"
#include "host/guarded_copy.h"
#include "host/host_error.h"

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
  ~HostFile() override { unmap(); }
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

  void close() override {
    assert(descriptor_.get() >= 0);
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
      if (put == 0) raise(57);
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

  void unmap() {
    if (mapped_ != nullptr) ::munmap(mapped_, reserved_);
    mapped_ = nullptr;
    reserved_ = 0;
  }

  Descriptor descriptor_;
  std::uint64_t size_ = 0;
  std::uint8_t* mapped_ = nullptr;  // null: reached by system calls only
  std::uint64_t reserved_ = 0;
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

// A drive's directory, open for the length of one call.
class Directory {
 public:
  explicit Directory(const std::string& path) : stream_(::opendir(path.c_str())) {
    if (stream_ == nullptr) raise_host(HostOp::List, errno);
  }
  ~Directory() { ::closedir(stream_); }
  Directory(const Directory&) = delete;
  Directory& operator=(const Directory&) = delete;

  int fd() const { return ::dirfd(stream_); }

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

 private:
  // Calls `visit(dos_name, host_name)` for every visible entry, in the
  // directory's own order.
  template <typename Visit>
  void for_each_visible(Visit&& visit) {
    ::rewinddir(stream_);
    for (;;) {
      errno = 0;
      const dirent* entry = ::readdir(stream_);
      if (entry == nullptr) {
        if (errno != 0) raise_host(HostOp::List, errno);
        return;
      }
      char folded[kLongestDosName];
      std::size_t length = fold_host_entry(entry->d_name, folded);
      if (length != 0 && is_regular(entry->d_name, entry->d_type)) {
        visit(std::string_view(folded, length), entry->d_name);
      }
    }
  }

  // Symbolic links are followed; a dangling or looping link is no file.
  bool is_regular(const char* host_name, unsigned char type) const {
    if (type == DT_REG) return true;
    if (type != DT_LNK && type != DT_UNKNOWN) return false;
    struct stat status {};
    if (::fstatat(fd(), host_name, &status, 0) == 0) return S_ISREG(status.st_mode);
    switch (errno) {
      case ENOENT:
      case ENOTDIR:
      case ELOOP:
      case EACCES:
      case ENAMETOOLONG:
      case EOVERFLOW: return false;
      default: raise_host(HostOp::List, errno);
    }
  }

  DIR* stream_;
};

// Opens a file found in the directory; none when it has gone or turned into
// something other than a regular file since it was found. O_NONBLOCK keeps a
// FIFO put in its place from blocking the open.
std::optional<Descriptor> open_found(const Directory& directory, const std::string& host_name,
                                     int flags, HostOp operation) {
  Descriptor descriptor(
      ::openat(directory.fd(), host_name.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (descriptor.get() < 0) {
    if (errno == ENOENT || errno == ELOOP) return std::nullopt;
    raise_host(operation, errno);
  }
  struct stat status {};
  if (::fstat(descriptor.get(), &status) != 0) raise_host(operation, errno);
  if (!S_ISREG(status.st_mode)) return std::nullopt;
  if (::fcntl(descriptor.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) raise_host(operation, errno);
  return descriptor;
}

// Makes a new empty file. A host entry of that name that is no visible file
// (a directory, a dangling link) is left alone, and the file cannot be made.
Descriptor make_file(const Directory& directory, const std::string& dos_name) {
  if (!is_dos_name(dos_name)) raise(67);
  Descriptor descriptor(::openat(directory.fd(), dos_name.c_str(),
                                 O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY,
                                 0666));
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
  try {
    Directory directory(drives_.directory(letter));
    return directory.visible_names();
  } catch (const std::bad_alloc&) {
    raise(7);
  }
}

bool RealDisk::exists(char letter, const std::string& dos_name) {
  if (!has_drive(letter)) return false;
  try {
    Directory directory(drives_.directory(letter));
    return directory.find(upper_case(dos_name)).has_value();
  } catch (const std::bad_alloc&) {
    raise(7);
  }
}

std::unique_ptr<BlockFile> RealDisk::open(char letter, const std::string& dos_name, Access access) {
  if (!has_drive(letter)) {
    if (access == Access::Read) return nullptr;
    raise(71);
  }
  try {
    Directory directory(drives_.directory(letter));
    const std::string wanted = upper_case(dos_name);
    std::optional<std::string> found = directory.find(wanted);
    switch (access) {
      case Access::Read: {
        if (!found) return nullptr;
        std::optional<Descriptor> opened = open_found(directory, *found, O_RDONLY, HostOp::Open);
        if (!opened) return nullptr;
        return std::make_unique<HostFile>(std::move(*opened), Mapping::None);
      }
      case Access::ReadWrite: {
        if (found) {
          std::optional<Descriptor> opened = open_found(directory, *found, O_RDWR, HostOp::Update);
          if (opened) return std::make_unique<HostFile>(std::move(*opened), Mapping::Shared);
        }
        return std::make_unique<HostFile>(make_file(directory, wanted), Mapping::Shared);
      }
      case Access::Replace: {
        // The old entry goes, not its content: a visible link is removed, and
        // whatever it points to is left as it was.
        if (found && ::unlinkat(directory.fd(), found->c_str(), 0) != 0 && errno != ENOENT) {
          raise_host(HostOp::Make, errno);
        }
        return std::make_unique<HostFile>(make_file(directory, wanted), Mapping::Shared);
      }
    }
    assert(false);
    return nullptr;
  } catch (const std::bad_alloc&) {
    raise(7);
  }
}

void RealDisk::remove(char letter, const std::string& dos_name) {
  if (!has_drive(letter)) raise(71);
  try {
    Directory directory(drives_.directory(letter));
    std::optional<std::string> found = directory.find(upper_case(dos_name));
    if (!found) raise(53);
    if (::unlinkat(directory.fd(), found->c_str(), 0) != 0) raise_host(HostOp::Delete, errno);
  } catch (const std::bad_alloc&) {
    raise(7);
  }
}

}  // namespace dl::host
