/*
 * Opens a disk image for reading only and serves byte ranges from it. The constructor takes one
 * fstat of the open descriptor, and the size in that snapshot bounds every later read.
 * identity_at() stats the path afresh, so comparing its result with identity() shows whether the
 * image was replaced or changed.
 */
#include "host/disk/fat/image_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "base/failure.h"
#include "host/disk/host_error.h"

namespace dl::host::fat {
namespace {

ImageIdentity identity_of(const struct stat& status) {
  return ImageIdentity{
      static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
      static_cast<std::uint64_t>(status.st_size), static_cast<std::int64_t>(status.st_mtim.tv_sec),
      static_cast<std::int64_t>(status.st_mtim.tv_nsec)};
}

}  // namespace

std::optional<ImageIdentity> identity_at(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  return identity_of(status);
}

// O_NONBLOCK keeps a FIFO at this path from blocking the open before the S_ISREG check can refuse
// it.
ImageFile::ImageFile(const std::string& path)
    : descriptor_(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)) {
  if (!descriptor_.is_open()) raise(error_code_for(HostOp::List, errno));
  struct stat status {};
  if (::fstat(descriptor_.get(), &status) != 0) raise(error_code_for(HostOp::List, errno));
  // Something else put in the image's place is no drive at all.
  if (!S_ISREG(status.st_mode)) raise(kDiskNotReady);
  identity_ = identity_of(status);
}

void ImageFile::read(std::uint64_t offset, std::uint8_t* bytes, std::size_t count) {
  // Testing offset first keeps the subtraction from wrapping. With size 1000, offset 600 and count
  // 500, 500 > 400 raises.
  if (offset > size() || count > size() - offset) raise(kDiskMediaError);
  std::size_t done = 0;
  if (int error = system::pread_whole(descriptor_.get(), bytes, count, offset, done)) {
    raise(error_code_for(HostOp::Read, error));
  }
  // The image was cut short under us.
  if (done < count) raise(kDiskMediaError);
}

}  // namespace dl::host::fat
