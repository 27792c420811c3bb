// The break key as a signal: SIGINT only sets the break notice. It is armed
// without SA_RESTART, so a wait for a key (input_wait.h) ends at once.
#pragma once

namespace dl::host {

// Idempotent; disarm puts back the handler that was there before.
void arm_break_signal();
void disarm_break_signal();

}  // namespace dl::host
