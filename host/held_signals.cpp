/*
 * Blocks signals for the calling thread and later restores the saved mask, so an inner hold leaves
 * an outer one in force.
 */
#include "host/held_signals.h"

namespace dl::host {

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
