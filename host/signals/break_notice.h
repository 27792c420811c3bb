// The break notice: set at any moment by the break key (SIGINT, or Ctrl-C read
// as a key), taken only by the keyboard reads of the line editor and key poll.
#pragma once

#include <atomic>

namespace dl {

extern std::atomic<bool> break_notice;

// Sets the notice; safe to call from a signal handler.
inline void set_break_notice() { break_notice.store(true); }

// Takes the notice: true when it was set, and it is clear afterwards.
inline bool take_break_notice() { return break_notice.exchange(false); }

}  // namespace dl
