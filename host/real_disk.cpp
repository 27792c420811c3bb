#include "host/real_disk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <climits>
#include <cstring>
#include <new>
#include <optional>
#include <utility>

#include "base/ascii.h"
#include "base/failure.h"
#include "host/dos_name.h"
#include "host/guarded_copy.h"
#include "host/host_error.h"
#include "host/signal_tail.h"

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
// is held back). Reads and writes inside the mapped part then cost no system
// call, which keeps the work file's record I/O cheap. A write that reaches past
// the end of the file always goes through pwrite, so that a full disk is
// reported when the file grows; a copy that the mapping fails under (a page
// without disk space behind it, a medium fault) is done again by pread or
// pwrite, which report it.
class HostFile : public BlockFile {
 public:
  HostFile(Descriptor descriptor, Mapping mapping) : descriptor_(std::move(descriptor)) {
    size_ = stat_size();
    mapped_wanted_ = mapping == Mapping::Shared;
    remap();
  }
  ~HostFile() override { unmap(); }
  HostFile(const HostFile&) = delete;
  HostFile& operator=(const HostFile&) = delete;

  std::size_t read_at(std::uint64_t offset, std::uint8_t* bytes, std::size_t count) override {
    assert(descriptor_.get() >= 0);
    if (offset + count <= mapped_length_) {
      if (guarded_copy(bytes, mapped_ + offset, count)) return count;
      give_up_mapping();  // pread tells what went wrong, or reads what is there
    }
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

  void write_at(std::uint64_t offset, const std::uint8_t* bytes, std::size_t count) override {
    assert(descriptor_.get() >= 0);
    if (offset + count <= mapped_length_) {
      if (guarded_copy(mapped_ + offset, bytes, count)) return;
      give_up_mapping();  // pwrite tells what went wrong: no room, a medium fault
    }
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
      // Grow the mapping in steps, not at every block.
      if (size_ - mapped_length_ >= kRemapStep) remap();
    }
  }

  // Only this program writes the files it has open, so the size it has seen
  // is the file's size.
  std::uint64_t size() override { return size_; }

  void set_signal_end(std::uint64_t offset, const std::uint8_t* bytes, std::size_t count) override {
    if (tail_ == nullptr) tail_ = std::make_unique<SignalTail>(descriptor_.get());
    tail_->set(offset, bytes, count);
  }

  void close() override {
    assert(descriptor_.get() >= 0);
    tail_.reset();  // before the descriptor's number can name another file
    unmap();
    // On Linux the descriptor is gone even when close reports EINTR.
    if (::close(descriptor_.release()) != 0 && errno != EINTR) raise_host(HostOp::Write, errno);
  }

 private:
  static constexpr std::uint64_t kRemapStep = 64 * 1024;

  std::uint64_t stat_size() {
    struct stat status {};
    if (::fstat(descriptor_.get(), &status) != 0) raise_host(HostOp::Read, errno);
    return static_cast<std::uint64_t>(status.st_size);
  }

  // Maps the whole file as it is now. A file system that cannot map leaves
  // every access to pread and pwrite.
  void remap() {
    if (!mapped_wanted_ || size_ == 0) return;
    void* address = mapped_ == nullptr ? ::mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_SHARED,
                                                descriptor_.get(), 0)
                                       : ::mremap(mapped_, mapped_length_, size_, MREMAP_MAYMOVE);
    if (address == MAP_FAILED) {
      unmap();
      mapped_wanted_ = false;
      return;
    }
    mapped_ = static_cast<std::uint8_t*>(address);
    mapped_length_ = size_;
  }

  // After the mapping failed under a copy, the file is reached by system calls
  // only, which report the failure as an errno.
  void give_up_mapping() {
    unmap();
    mapped_wanted_ = false;
  }

  void unmap() {
    if (mapped_ != nullptr) ::munmap(mapped_, mapped_length_);
    mapped_ = nullptr;
    mapped_length_ = 0;
  }

  Descriptor descriptor_;
  std::unique_ptr<SignalTail> tail_;  // goes before the descriptor is closed
  std::uint64_t size_ = 0;
  bool mapped_wanted_ = false;
  std::uint8_t* mapped_ = nullptr;
  std::uint64_t mapped_length_ = 0;
};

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

  // Every visible entry, sorted by DOS name; of entries that fold to the same
  // DOS name the preferred one comes first.
  std::vector<Entry> visible_entries() {
    std::vector<Entry> entries;
    ::rewinddir(stream_);
    for (;;) {
      errno = 0;
      const dirent* entry = ::readdir(stream_);
      if (entry == nullptr) {
        if (errno != 0) raise_host(HostOp::List, errno);
        break;
      }
      std::optional<std::string> dos_name = dos_name_of_host_entry(entry->d_name);
      if (dos_name && is_regular(entry->d_name, entry->d_type)) {
        entries.push_back(Entry{std::move(*dos_name), entry->d_name});
      }
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
      if (a.dos_name != b.dos_name) return a.dos_name < b.dos_name;
      bool a_exact = a.host_name == a.dos_name;
      bool b_exact = b.host_name == b.dos_name;
      if (a_exact != b_exact) return a_exact;
      return a.host_name < b.host_name;
    });
    return entries;
  }

  // The host name of the visible file seen as `dos_name`.
  std::optional<std::string> find(const std::string& dos_name) {
    if (!is_dos_name(dos_name)) return std::nullopt;
    // The entry named exactly so is preferred; most lookups end here.
    if (is_regular(dos_name.c_str(), DT_UNKNOWN)) return dos_name;
    for (Entry& entry : visible_entries()) {
      if (entry.dos_name == dos_name) return std::move(entry.host_name);
    }
    return std::nullopt;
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
    std::vector<std::string> names;
    for (Directory::Entry& entry : directory.visible_entries()) {
      if (names.empty() || names.back() != entry.dos_name) names.push_back(entry.dos_name);
    }
    return names;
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
