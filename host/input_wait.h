// Waiting for console input without missing a break.
#pragma once

namespace dl::host {

enum class InputWait {
  Ready,  // input, or its end, can be read without waiting
  TimedOut,
  Interrupted  // a break notice is set, or a signal ended the wait
};

// Waits up to `timeout_ms` (-1: without limit) for `fd` to be readable. The
// break notice is tested with SIGINT blocked and the wait unblocks it
// atomically, so a break that arrives just before the wait still ends it.
InputWait wait_for_input(int fd, int timeout_ms);

// Reads what is there after wait_for_input said Ready: the bytes read (at
// least 1), 0 at the end of input (or a read error), -1 when interrupted.
long read_available(int fd, char* bytes, unsigned long capacity);

}  // namespace dl::host
