// Holds back every signal while data that a signal's cleanup reads is being
// changed, so that the cleanup never finds it half made. A signal that arrives
// meanwhile is delivered when the hold ends.
#pragma once

#include <signal.h>

namespace dl::host {

// Every signal but those a fault of the running instruction raises (SIGSEGV
// SIGBUS SIGILL SIGFPE SIGTRAP SIGSYS). Such a fault cannot wait: held, it
// ends the process at once, past every handler. Hold these around code that
// may fault on purpose (a copy into a mapped file, guarded_copy.h).
sigset_t signals_from_outside();

class HeldSignals {
 public:
  // Every signal that can be held.
  HeldSignals();
  // Only `signals`.
  explicit HeldSignals(const sigset_t& signals);
  ~HeldSignals();
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;

 private:
  sigset_t previous_;
};

}  // namespace dl::host
