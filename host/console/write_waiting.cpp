/*
 * Sends the bytes in rounds, polling while the descriptor is full.
 */
#include "host/console/write_waiting.h"

#include <poll.h>

#include <cerrno>

#include "host/system.h"

namespace dl::host {

bool write_waiting(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    std::size_t done = 0;
    const int error = system::write_whole(fd, bytes.data(), bytes.size(), &done);
    // Comes before the error test: if 3 of 10 bytes went out before EAGAIN, the next round sends
    // 7.
    bytes.remove_prefix(done);
    if (error == 0) return true;
    if (error != EAGAIN) return false;
    pollfd writable{fd, POLLOUT, 0};
    poll(&writable, 1, 1000);
  }
  return true;
}

}  // namespace dl::host
