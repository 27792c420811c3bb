// Writing one byte to a descriptor opened with O_NONBLOCK, waiting no longer
// than a deadline. A FIFO or pty that is never read, or a printer that stops
// taking bytes, must end in a time-out, never in a write that blocks forever.
#pragma once

#include <chrono>
#include <cstdint>

namespace dl::host {

using Deadline = std::chrono::steady_clock::time_point;

// The moment `seconds` (0 or more) from now.
Deadline deadline_after(double seconds);

// Milliseconds left until `deadline`, rounded up so that a wait never ends
// early; 0 once it has passed.
int milliseconds_until(Deadline deadline);

// Sleeps `step`, or until `deadline` when that comes first.
void pause_before(Deadline deadline, std::chrono::milliseconds step);

enum class WriteOutcome { Taken, TimedOut, Failed };

struct WriteResult {
  WriteOutcome outcome = WriteOutcome::Taken;
  int error_number = 0;  // Failed only: the errno of the write
};

// Writes `byte` to `fd`, which must be non-blocking:
//   the byte is written                          => Taken
//   the descriptor stays full until the deadline  => TimedOut
//   the write fails (EPIPE: the reader has gone)  => Failed, with its errno
// A descriptor whose poll() always answers "ready" (the Linux lp driver has
// no poll) is retried in short pauses, not in a busy loop.
WriteResult write_byte_before(int fd, std::uint8_t byte, Deadline deadline);

// Makes a write to a pipe without a reader fail with EPIPE instead of ending
// the process. Process-wide; the first call sets it, later calls do nothing.
// write_byte_before() calls it itself.
void ignore_broken_pipe_signal();

}  // namespace dl::host
