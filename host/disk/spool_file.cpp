/*
 * Keeps bytes in a nameless file that grows at its end and can be read back at any offset. make()
 * hands the open descriptor to the object, and size_ alone says where the spool ends, both for the
 * next append() and for callers.
 */
#include "host/disk/spool_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/system.h"

namespace dl::host {

std::unique_ptr<SpoolFile> SpoolFile::make(const std::string& directory, std::string& error) {
  const std::string where = directory.empty() ? "." : directory;
  int fd = ::open(where.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  // Only these errnos lead to the named file; others, such as ENOENT or EACCES, are reported as
  // they are.
  if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    // A name of this process's own, gone again before anything is written.
    const std::string stem = where + "/.spool." + std::to_string(::getpid());
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
      const std::string name = stem + "-" + std::to_string(attempt) + ".tmp";
      fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      // A name already taken moves on to the next suffix; any other errno would only repeat, so it
      // ends the loop.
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
  return std::unique_ptr<SpoolFile>(new SpoolFile(system::Fd(fd)));
}

SpoolFile::~SpoolFile() = default;

int SpoolFile::append(std::string_view bytes) noexcept {
  const int error = system::pwrite_whole(fd_.get(), bytes.data(), bytes.size(), size_);
  // The end moves only after a full write, so whatever a failed one left beyond it is overwritten
  // by the next append.
  if (error == 0) size_ += bytes.size();
  return error;
}

long SpoolFile::read_at(std::uint64_t offset, char* bytes, std::size_t count) noexcept {
  std::size_t done = 0;
  const int error = system::pread_whole(fd_.get(), bytes, count, offset, done);
  // An error after some bytes arrived is given as a short count; -1 means that none did.
  if (error != 0 && done == 0) {
    errno = error;
    return -1;
  }
  return static_cast<long>(done);
}

}  // namespace dl::host
