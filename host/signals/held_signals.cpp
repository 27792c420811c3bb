/*
 * Blocks signals in the calling thread for as long as the object lives; the destructor puts back
 * the whole earlier mask, so nested holds must end in reverse order.
 */
#include "host/signals/held_signals.h"

#include <initializer_list>

namespace dl::host {

sigset_t signals_from_outside() {
  sigset_t signals;
  sigfillset(&signals);
  for (int fault : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP, SIGSYS}) sigdelset(&signals, fault);
  return signals;
}

HeldSignals::HeldSignals() {
  sigset_t all;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &previous_);
}

HeldSignals::HeldSignals(const sigset_t& signals) {
  pthread_sigmask(SIG_BLOCK, &signals, &previous_);
}

HeldSignals::~HeldSignals() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

}  // namespace dl::host
