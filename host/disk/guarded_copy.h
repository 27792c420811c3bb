// Copying to or from a mapped file without dying of it.
//
// A store into a shared mapping can find no disk space behind the page (a
// sparse file on a full disk, a copy-on-write file system), and a load can hit
// a medium fault or a file cut short by another process; the kernel answers
// either with SIGBUS. Here that signal ends in a failed copy instead of the
// end of the process.
#pragma once

#include <atomic>
#include <csignal>
#include <cstddef>
#include <cstring>

namespace dl::host {

// What the copy under way tells the SIGBUS handler, and what it is told back
// (guarded_copy.cpp). Only a fault inside one of the copy's two ranges is the
// copy's: a SIGBUS sent by another process carries no such address.
struct CopyGuard {
  volatile std::sig_atomic_t guarding = 0;
  volatile std::sig_atomic_t failed = 0;
  const unsigned char* volatile to = nullptr;
  const unsigned char* volatile from = nullptr;
  volatile std::size_t count = 0;
};
extern CopyGuard copy_guard;
extern bool copy_guard_installed;
void install_copy_guard();

// Copies `count` bytes; false when the mapping failed under the copy, which is
// then partly done. Each page that failed is replaced by a page of anonymous
// memory so that the copy can run to its end, so after a false the mapping no
// longer shows the file and must be unmapped, unused. A SIGBUS outside a
// guarded copy keeps whatever action it had before (the fatal-signal cleanups of
// fatal_signals.h, or the default).
//
// Inline, as the work file's records are copied through here a few million
// times in a run: the guard costs a few stores and a load, no sigsetjmp.
inline bool guarded_copy(void* to, const void* from, std::size_t count) {
  if (!copy_guard_installed) install_copy_guard();
  auto* target = static_cast<unsigned char*>(to);
  const auto* source = static_cast<const unsigned char*>(from);
  copy_guard.failed = 0;
  copy_guard.to = target;
  copy_guard.from = source;
  copy_guard.count = count;
  copy_guard.guarding = 1;
  // The copy stays between the two stores of the flag.
  std::atomic_signal_fence(std::memory_order_seq_cst);
  if (count < 32) {
    // Pieces of 16, 8, 4, 2 and 1 that do not overlap. A record is read back
    // at once through its fields, in pieces of the same kind; a library
    // memcpy of 9 to 16 bytes stores two overlapping words instead, and a
    // read of the first field right after it waits for both to reach the
    // cache.
    for (std::size_t piece = 16; piece > 0; piece /= 2) {
      if ((count & piece) != 0) {
        std::memcpy(target, source, piece);
        target += piece;
        source += piece;
      }
    }
  } else {
    std::memcpy(target, source, count);
  }
  std::atomic_signal_fence(std::memory_order_seq_cst);
  copy_guard.guarding = 0;
  return copy_guard.failed == 0;
}

}  // namespace dl::host
