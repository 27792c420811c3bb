#include "host/disk/spool_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace dl::host {

std::unique_ptr<SpoolFile> SpoolFile::make(const std::string& directory, std::string& error) {
  const std::string where = directory.empty() ? "." : directory;
  int fd = ::open(where.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    // A name of this process's own, gone again before anything is written.
    const std::string stem = where + "/.spool." + std::to_string(::getpid());
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
      const std::string name = stem + "-" + std::to_string(attempt) + ".tmp";
      fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      if (fd >= 0) {
        ::unlink(name.c_str());
      } else if (errno != EEXIST) {
        break;
      }
    }
  }
  if (fd < 0) {
    error = std::strerror(errno);
    return nullptr;
  }
  return std::unique_ptr<SpoolFile>(new SpoolFile(fd));
}

SpoolFile::~SpoolFile() { ::close(fd_); }

int SpoolFile::append(std::string_view bytes) noexcept {
  std::uint64_t offset = size_;
  while (!bytes.empty()) {
    ssize_t written = ::pwrite(fd_, bytes.data(), bytes.size(), static_cast<off_t>(offset));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return written < 0 ? errno : EIO;
    bytes.remove_prefix(static_cast<std::size_t>(written));
    offset += static_cast<std::uint64_t>(written);
  }
  size_ = offset;
  return 0;
}

long SpoolFile::read_at(std::uint64_t offset, char* bytes, std::size_t count) noexcept {
  for (;;) {
    ssize_t got = ::pread(fd_, bytes, count, static_cast<off_t>(offset));
    if (got >= 0 || errno != EINTR) return static_cast<long>(got);
  }
}

}  // namespace dl::host
