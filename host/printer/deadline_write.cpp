/*
 * Puts a time limit on a one-byte write to a non-blocking descriptor. The write is tried first and
 * poll() is entered only when the descriptor is full, so a byte that fits costs no wait. Each wait
 * is measured against the same fixed monotonic deadline, so retries do not extend the limit.
 */
#include "host/printer/deadline_write.h"

#include <poll.h>

#include <cerrno>
#include <csignal>
#include <thread>

#include "host/system.h"

namespace dl::host {

namespace {

using Clock = std::chrono::steady_clock;

// The pause between tries when poll() says "ready" but the write still finds
// the descriptor full.
constexpr std::chrono::milliseconds kRetryPause{10};

}  // namespace

Deadline deadline_after(double seconds) {
  return Clock::now() +
         std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

int milliseconds_until(Deadline deadline) {
  const Clock::duration left = deadline - Clock::now();
  if (left <= Clock::duration::zero()) return 0;
  // With 0.2 ms left this gives 1, so 0 can only mean that the deadline has passed, which is how
  // the loops here test for it.
  return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
}

void pause_before(Deadline deadline, std::chrono::milliseconds step) {
  const Deadline wake = Clock::now() + step;
  std::this_thread::sleep_until(wake < deadline ? wake : deadline);
}

WriteResult write_byte_before(int fd, std::uint8_t byte, Deadline deadline) {
  ignore_broken_pipe_signal();
  bool poll_said_ready = false;
  for (;;) {
    const int error = system::write_whole(fd, &byte, 1);
    if (error == 0) return {WriteOutcome::Taken, 0};
    if (error != EAGAIN && error != EWOULDBLOCK) return {WriteOutcome::Failed, error};
    // Full.
    if (milliseconds_until(deadline) == 0) return {WriteOutcome::TimedOut, 0};
    if (poll_said_ready) pause_before(deadline, kRetryPause);
    pollfd entry{fd, POLLOUT, 0};
    // A time-out or an interrupted poll() also loops back, so one more write is tried before the
    // deadline check gives up.
    const int ready = ::poll(&entry, 1, milliseconds_until(deadline));
    // POLLERR or POLLHUP count as ready: the next write reports the fault.
    poll_said_ready = ready > 0;
  }
}

void ignore_broken_pipe_signal() {
  static const bool ignored = [] {
    struct sigaction action {};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    return ::sigaction(SIGPIPE, &action, nullptr) == 0;
  }();
  (void)ignored;
}

}  // namespace dl::host
