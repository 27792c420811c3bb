/*
 * Sends a buffer in as many writes as it takes, each going on from the first unsent byte.
 */
#include "host/write_all.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace dl::host {

bool write_all(int fd, const char* bytes, std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    ssize_t written = write(fd, bytes + done, count - done);
    if (written > 0) {
      done += static_cast<std::size_t>(written);
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else if (written < 0 && errno == EAGAIN) {
      pollfd writable{fd, POLLOUT, 0};
      // After a second at most, write() is tried again whatever poll() found.
      poll(&writable, 1, 1000);
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace dl::host
