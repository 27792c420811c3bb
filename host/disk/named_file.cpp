#include "host/disk/named_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "host/system.h"

namespace dl::host {

std::optional<std::string> read_named_file(const std::string& path, std::string& error) {
  system::Fd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!file.is_open()) {
    error = std::strerror(errno);
    return std::nullopt;
  }
  struct stat status {};
  if (::fstat(file.get(), &status) != 0) {
    error = std::strerror(errno);
    return std::nullopt;
  }
  if (!S_ISREG(status.st_mode)) {
    error = "not a regular file";
    return std::nullopt;
  }
  if (static_cast<std::uint64_t>(status.st_size) > kLargestNamedFile) {
    error = "larger than 16 MiB";
    return std::nullopt;
  }
  // One more byte than the size: a file that grew meanwhile is read up to the
  // limit, not past it.
  std::string bytes(static_cast<std::size_t>(status.st_size) + 1, '\0');
  std::size_t done = 0;
  if (int failed = system::read_whole(file.get(), bytes.data(), bytes.size(), done)) {
    error = std::strerror(failed);
    return std::nullopt;
  }
  bytes.resize(done);
  return bytes;
}

}  // namespace dl::host
