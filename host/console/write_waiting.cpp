#include "host/console/write_waiting.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace dl::host {

bool write_waiting(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t written = write(fd, bytes.data() + done, bytes.size() - done);
    if (written > 0) {
      done += static_cast<std::size_t>(written);
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else if (written < 0 && errno == EAGAIN) {
      pollfd writable{fd, POLLOUT, 0};
      poll(&writable, 1, 1000);
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace dl::host
