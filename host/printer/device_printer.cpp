/*
 * Sends bytes to a path through one descriptor that is kept until finish(). Both initialise() and
 * the first send() may open it, and both pass it to adopt(), which finds out whether it answers as
 * a parallel port. That answer decides whether a reset is sent and whether send() asks the port
 * for its status after a byte.
 */
#include "host/printer/device_printer.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <utility>

#include "host/printer/port_status.h"

namespace dl::host {

namespace {

// Between tries to open a FIFO that has no reader yet.
constexpr std::chrono::milliseconds kOpenRetryPause{10};

constexpr int kOpenFlags = O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// Matches at position 0 only, so "/tmp/dev/x" does not count.
bool is_under_dev(const std::string& path) { return path.rfind("/dev/", 0) == 0; }

// Flags are only ever set, so a good port status does not clear a fault that the write has found.
void add(PrinterStatus& status, const PrinterStatus& more) {
  status.timeout = status.timeout || more.timeout;
  status.io_error = status.io_error || more.io_error;
  status.out_of_paper = status.out_of_paper || more.out_of_paper;
}

}  // namespace

DevicePrinter::DevicePrinter(std::string path, double timeout_seconds)
    : path_(std::move(path)), timeout_seconds_(timeout_seconds) {}

DevicePrinter::~DevicePrinter() = default;

void DevicePrinter::initialise() {
  if (finished_ || fd_.is_open()) return;
  struct stat info {};
  if (::stat(path_.c_str(), &info) != 0 || !S_ISCHR(info.st_mode)) return;
  system::Fd fd(::open(path_.c_str(), kOpenFlags));
  // A device that cannot be opened now is tried again, and reported, at the
  // first byte.
  if (!fd.is_open()) return;
  adopt(std::move(fd));
  if (parallel_port_) ::ioctl(fd_.get(), LPRESET, 0);
}

PrinterStatus DevicePrinter::send(std::uint8_t byte) {
  assert(!finished_);
  // One deadline covers both the open and the write: with a limit of 5 s, a FIFO that gets its
  // reader after 4 s leaves about 1 s for the byte.
  const Deadline deadline = deadline_after(timeout_seconds_);
  if (!fd_.is_open()) {
    const PrinterStatus opened = open_path(deadline);
    if (!fd_.is_open()) return opened;
  }
  PrinterStatus status;
  const WriteResult result = write_byte_before(fd_.get(), byte, deadline);
  if (result.outcome == WriteOutcome::TimedOut) status.timeout = true;
  if (result.outcome == WriteOutcome::Failed) {
    status.io_error = true;
    // The lp driver answers ENOSPC for a byte it refuses for lack of paper.
    status.out_of_paper = parallel_port_ && result.error_number == ENOSPC;
  }
  // The port is asked after a failed or timed-out write too, so a time-out can also carry
  // out_of_paper.
  if (parallel_port_) {
    int port_status = 0;
    if (::ioctl(fd_.get(), LPGETSTATUS, &port_status) == 0) {
      add(status, printer_status_from_port(port_status));
    } else {
      status.io_error = true;
    }
  }
  return status;
}

PrinterStatus DevicePrinter::finish() {
  if (finished_) return {};
  // Set before the close, so a second call returns {} and the close is not tried twice.
  finished_ = true;
  if (!fd_.is_open()) return {};
  // Only a failure of the close itself means lost bytes.
  if (fd_.close() != 0) return io_error_status();
  return {};
}

PrinterStatus DevicePrinter::open_path(Deadline deadline) {
  const int flags = kOpenFlags | O_TRUNC | (is_under_dev(path_) ? 0 : O_CREAT);
  for (;;) {
    system::Fd fd(::open(path_.c_str(), flags, 0666));
    if (fd.is_open()) {
      adopt(std::move(fd));
      return {};
    }
    if (errno == EINTR) continue;
    if (errno != ENXIO && errno != EBUSY) return io_error_status();
    // Checked after the open has been tried, so even a limit of 0 gives the path one attempt.
    if (milliseconds_until(deadline) == 0) {
      PrinterStatus status;
      status.timeout = true;
      return status;
    }
    pause_before(deadline, kOpenRetryPause);
  }
}

void DevicePrinter::adopt(system::Fd fd) {
  fd_ = std::move(fd);
  struct stat info {};
  int port_status = 0;
  // The ioctl is issued only to a character device. One that does not answer it still takes bytes,
  // but gets no reset and no status query.
  parallel_port_ = ::fstat(fd_.get(), &info) == 0 && S_ISCHR(info.st_mode) &&
                   ::ioctl(fd_.get(), LPGETSTATUS, &port_status) == 0;
}

}  // namespace dl::host
