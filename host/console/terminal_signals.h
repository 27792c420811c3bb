// The terminal the console has taken over, as signals see it: handed back and
// taken again when the program is stopped and continued, followed when it is
// resized, handed back when a signal ends the program.
//
//   SIGTSTP   keys typed and not read dropped, terminal_restore(), then the
//             program stops as by default
//   SIGCONT   terminal_resume(): raw modes again (in the foreground only), keys
//             typed meanwhile dropped; the console redraws at its next output
//             or wait for a key
//   SIGWINCH  noted; the console takes the new size at its next output or
//             wait for a key
//   every signal that ends the process (fatal_signals.h)
//             terminal_restore(), as a cleanup before the signal takes its
//             default action
// In raw mode the terminal's suspend key (stty susp, Ctrl-Z) still sends
// SIGTSTP to the foreground job, at any moment, as outside raw mode; Ctrl-C
// and Ctrl-\ send no signal: they are the keys of codes 3 (the break key,
// terminal_keys.h) and 28. Output stays
// post-processed (OPOST, ONLCR), so that what another writer on the terminal
// sends (tee's copy of the transcript) starts its lines at the left margin.
#pragma once

#include <signal.h>

#include <string_view>

#include "host/signals/held_signals.h"

namespace dl::host {

// Takes the terminal on `fd`: notes its modes, switches it to raw mode and
// arms the signals above. False (and nothing changed) when the modes cannot be
// read or set. One terminal at a time.
bool hold_terminal(int fd);
// The bytes terminal_restore() sends before it puts the modes back: the
// terminal's own settings undone, the cursor on a fresh row. Prepared by the
// console beforehand and again when they change (a new size).
void set_restore_bytes(std::string_view bytes);
// Puts the modes back as found (keys typed and not read are dropped) and
// disarms the signals; the console has sent its own restore sequence.
void release_terminal();

// For any signal handler (async-signal-safe; nothing when no terminal is held):
// the restore bytes, then the modes as found.
void terminal_restore();
// For any signal handler (async-signal-safe): the raw modes again, when the
// program is the terminal's foreground, and what was typed while the terminal
// was handed back dropped (it was the shell's); the console redraws soon after.
void terminal_resume();

// Taken by the console: a new size to follow, a screen to redraw.
bool take_terminal_resized();
bool take_terminal_resumed();
// Whether either is waiting to be taken; a wait for a key ends for it
// (input_wait.h).
bool terminal_event_pending();

// While one lives, a stop, a continue and a resize wait to be handled, so that
// what a handler writes never cuts into the console's own output.
class DeferredTerminalSignals : public HeldSignals {
 public:
  DeferredTerminalSignals();
};

}  // namespace dl::host
