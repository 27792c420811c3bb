/*
 * Waits on a descriptor with ppoll, after checking for a pending break or terminal event with the
 * signals blocked, and then reads what arrived.
 */
#include "host/console/input_wait.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "host/console/terminal_signals.h"
#include "host/signals/break_notice.h"

namespace dl::host {

InputWait wait_for_input(int fd, int timeout_ms) {
  sigset_t watched_signals;
  sigset_t previous;
  sigemptyset(&watched_signals);
  sigaddset(&watched_signals, SIGINT);
  sigaddset(&watched_signals, SIGWINCH);
  sigaddset(&watched_signals, SIGCONT);
  sigprocmask(SIG_BLOCK, &watched_signals, &previous);

  InputWait result;
  if (break_notice.load() || terminal_event_pending()) {
    result = InputWait::Interrupted;
  } else {
    pollfd watched{fd, POLLIN, 0};
    // 1500 ms becomes 1 s and 500000000 ns.
    timespec limit{timeout_ms / 1000, (timeout_ms % 1000) * 1000000L};
    // Starting from the caller's mask keeps its other blocked signals blocked; just these three
    // are let through while ppoll sleeps.
    sigset_t during = previous;
    sigdelset(&during, SIGINT);
    sigdelset(&during, SIGWINCH);
    sigdelset(&during, SIGCONT);
    int ready = ppoll(&watched, 1, timeout_ms < 0 ? nullptr : &limit, &during);
    // A hang-up or error also makes ppoll return 1, so the end of input reaches read_available as
    // Ready.
    if (ready > 0) {
      result = InputWait::Ready;
    } else if (ready == 0) {
      result = InputWait::TimedOut;
    } else {
      result = InputWait::Interrupted;
    }
  }
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  return result;
}

long read_available(int fd, char* bytes, unsigned long capacity) {
  ssize_t count = read(fd, bytes, capacity);
  if (count > 0) return count;
  if (count < 0 && (errno == EINTR || errno == EAGAIN)) return -1;
  return 0;
}

}  // namespace dl::host
