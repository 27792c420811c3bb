/*
 * Swaps the SIGINT action for a handler that sets the break notice, and keeps the former action
 * for disarming.
 */
#include "host/signals/break_signal.h"

#include <signal.h>

#include "host/signals/break_notice.h"

namespace dl::host {
namespace {

bool armed = false;
struct sigaction previous;

void on_break(int) { set_break_notice(); }

}  // namespace

void arm_break_signal() {
  if (armed) return;
  struct sigaction action {};
  action.sa_handler = on_break;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  // Stays unarmed on failure, so disarming restores only an action really saved.
  if (sigaction(SIGINT, &action, &previous) == 0) armed = true;
}

void disarm_break_signal() {
  if (!armed) return;
  sigaction(SIGINT, &previous, nullptr);
  armed = false;
}

}  // namespace dl::host
