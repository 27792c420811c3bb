// Holds back every signal while data that a signal's cleanup reads is being
// changed, so that the cleanup never finds it half made. A signal that arrives
// meanwhile is delivered when the hold ends.
#pragma once

#include <signal.h>

namespace dl::host {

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
