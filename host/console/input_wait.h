// Waiting for console input without missing a break.
#pragma once

namespace dl::host {

enum class InputWait {
  Ready,  // input, or its end, can be read without waiting
  TimedOut,
  Interrupted  // a break notice is set, the terminal was resized or
               // continued (terminal_signals.h), or a signal ended the wait
};

// Waits up to `timeout_ms` (-1: without limit) for `fd` to be readable. The
// break notice and the terminal's events are tested with SIGINT, SIGWINCH and
// SIGCONT blocked and the wait unblocks them atomically, so one that arrives
// just before the wait still ends it.
InputWait wait_for_input(int fd, int timeout_ms);

// Reads what is there after wait_for_input said Ready: the bytes read (at
// least 1), 0 at the end of input (or a read error), -1 when interrupted.
long read_available(int fd, char* bytes, unsigned long capacity);

}  // namespace dl::host
