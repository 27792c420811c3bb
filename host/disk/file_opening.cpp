#include "host/disk/file_opening.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "base/dos_name.h"
#include "base/failure.h"
#include "host/disk/host_error.h"

namespace dl::host {
namespace {

[[noreturn]] void raise_host(HostOp operation, int error_number) {
  raise(error_code_for(operation, error_number));
}

constexpr int kOpenFlags = O_NONBLOCK | O_CLOEXEC | O_NOCTTY;

// A descriptor opened with O_NONBLOCK, which keeps a FIFO put in a file's
// place from blocking the open, made blocking again once it is known to be a
// regular file; none when it is something else.
std::optional<system::Fd> regular_only(system::Fd descriptor, int flags, HostOp operation) {
  struct stat status {};
  if (::fstat(descriptor.get(), &status) != 0) raise_host(operation, errno);
  if (!S_ISREG(status.st_mode)) return std::nullopt;
  if (::fcntl(descriptor.get(), F_SETFL, flags) != 0) raise_host(operation, errno);
  return descriptor;
}

}  // namespace

std::optional<system::Fd> open_for_reading(const HostDirectory& directory,
                                           const std::string& host_name) {
  std::optional<ReadingFile> opened = open_sized_for_reading(directory, host_name);
  if (!opened) return std::nullopt;
  if (::fcntl(opened->descriptor.get(), F_SETFL, O_RDONLY) != 0) raise_host(HostOp::Open, errno);
  return std::move(opened->descriptor);
}

std::optional<ReadingFile> open_sized_for_reading(const HostDirectory& directory,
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
  system::Fd descriptor(fd);
  struct stat status {};
  if (::fstat(descriptor.get(), &status) != 0) raise_host(HostOp::Open, errno);
  if (!S_ISREG(status.st_mode)) return std::nullopt;
  return ReadingFile{std::move(descriptor), static_cast<std::uint64_t>(status.st_size)};
}

std::optional<system::Fd> open_own_file(const HostDirectory& directory,
                                        const std::string& host_name) {
  // A second name is seen before the open as well: the open would refuse it
  // when this user may not write the file (or it is a program that runs),
  // and it is to be replaced, not written.
  struct stat entry {};
  if (::fstatat(directory.fd(), host_name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return std::nullopt;
    raise_host(HostOp::Update, errno);
  }
  if (S_ISREG(entry.st_mode) && entry.st_nlink != 1) return std::nullopt;
  system::Fd descriptor(
      ::openat(directory.fd(), host_name.c_str(), O_RDWR | O_NOFOLLOW | kOpenFlags));
  if (!descriptor.is_open()) {
    if (errno == ENOENT || errno == ELOOP) return std::nullopt;
    raise_host(HostOp::Update, errno);
  }
  struct stat status {};
  if (::fstat(descriptor.get(), &status) != 0) raise_host(HostOp::Update, errno);
  if (status.st_nlink != 1) return std::nullopt;
  return regular_only(std::move(descriptor), O_RDWR, HostOp::Update);
}

void remove_entry(const HostDirectory& directory, const std::string& host_name) {
  if (::unlinkat(directory.fd(), host_name.c_str(), 0) != 0 && errno != ENOENT) {
    raise_host(HostOp::Make, errno);
  }
}

system::Fd make_file(const HostDirectory& directory, const std::string& dos_name) {
  if (!is_dos_name(dos_name)) raise(kTooManyFiles);
  if (directory.is_link(dos_name)) remove_entry(directory, dos_name);
  system::Fd descriptor(::openat(directory.fd(), dos_name.c_str(),
                                 O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY,
                                 0644));
  if (!descriptor.is_open()) raise_host(HostOp::Make, errno);
  return descriptor;
}

}  // namespace dl::host
