/*
 * Opens an image once and reads exact ranges of it by position. The size taken at opening bounds
 * each read, and failures are raised as error codes, host errnos passing through error_code_for()
 * first.
 */
#include "host/fat/image_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/failure.h"
#include "host/host_error.h"

namespace dl::host::fat {

ImageFile::ImageFile(const std::string& path)
    : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)) {
  if (fd_ < 0) raise(error_code_for(HostOp::List, errno));
  struct stat status {};
  if (::fstat(fd_, &status) != 0) {
    // Kept before close(), which may change errno.
    int error_number = errno;
    ::close(fd_);
    raise(error_code_for(HostOp::List, error_number));
  }
  // O_NONBLOCK above lets the open of a FIFO return without waiting for a writer, so that it gets
  // as far as this test.
  if (!S_ISREG(status.st_mode)) {
    ::close(fd_);
    // Something else put in the image's place is no drive at all.
    raise(kDiskNotReady);
  }
  size_ = static_cast<std::uint64_t>(status.st_size);
}

ImageFile::~ImageFile() { ::close(fd_); }

void ImageFile::read(std::uint64_t offset, std::uint8_t* bytes, std::size_t count) {
  // Written as a subtraction because offset + count could wrap. With size_ 1000 and offset 900, a
  // count of 100 passes and 101 raises.
  if (offset > size_ || count > size_ - offset) raise(kDiskMediaError);
  std::size_t done = 0;
  while (done < count) {
    ssize_t got = ::pread(fd_, bytes + done, count - done, static_cast<off_t>(offset + done));
    if (got < 0) {
      if (errno == EINTR) continue;
      raise(error_code_for(HostOp::Read, errno));
    }
    // The image was cut short under us.
    if (got == 0) raise(kDiskMediaError);
    done += static_cast<std::size_t>(got);
  }
}

}  // namespace dl::host::fat
