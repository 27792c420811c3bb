// The signals that end the process, answered in one place: the handler runs
// the cleanups registered here (restore the terminal, close the report file
// with its end mark, pass the signal on to a spooler), then ends the process
// by the same signal with its default action, so that the parent sees the real
// cause. Nothing is removed.
//
// Caught: every signal whose default action ends the process (SIGHUP SIGQUIT
// SIGILL SIGTRAP SIGABRT SIGBUS SIGFPE SIGUSR1 SIGSEGV SIGUSR2 SIGALRM SIGTERM
// SIGSTKFLT SIGXCPU SIGVTALRM SIGPROF SIGIO SIGPWR SIGSYS and the real-time
// signals) but these:
//   SIGINT             the break key (break_signal.h)
//   SIGPIPE            ignored by the printer (deadline_write.h)
//   SIGXFSZ            ignored here, so that a write past the file size limit
//                      fails with EFBIG, "Disk full" at its step
//   SIGKILL SIGSTOP    cannot be caught
// and any signal that is not at its default action when the handlers are
// installed: one ignored by whoever started the program (nohup) stays
// ignored, one handled by a sanitizer or profiler keeps its handler. The stop
// signals, SIGCONT and SIGWINCH are the terminal's affair, not this file's.
//
// The handler does not return to the program and does not unwind it: the
// program's own state is not touched, and what each cleanup writes must have
// been prepared before the signal came.
//
// Once the program has written its record of how the run ended (the --json
// document), a signal in its last moments must not say otherwise: from then
// on the handler, after the cleanups, ends the process with the status that
// record names (exit_at_fatal_signal).
#pragma once

namespace dl::host {

// A cleanup runs inside the signal handler, with every caught signal blocked.
// It may only make async-signal-safe calls (write, pwrite, tcsetattr, kill) on
// data prepared beforehand; it must not allocate, lock, or throw.
using FatalCleanup = void (*)(int signal_number, void* context);

// Installs the handlers and ignores SIGXFSZ. Idempotent; process-wide. The
// program calls it first of all, so that handlers installed later for their
// own purposes (guarded_copy.h) find this one to pass on to.
void catch_fatal_signals();

// Registers a cleanup, run with `context` when a caught signal ends the
// process; cleanups run once each, in the order registered. Installs the
// handlers first if that has not been done. Gives the slot to remove it by, or
// -1 when every slot is taken (the cleanup will then not run).
int add_fatal_cleanup(FatalCleanup cleanup, void* context);

// The cleanup no longer runs. A slot of -1 is no slot.
void remove_fatal_cleanup(int slot);

// From now on a caught signal, once the cleanups have run, ends the process
// with exit status `status` (0-255) instead of by itself. Process-wide, for
// the rest of the process; safe in a cleanup, so that a cleanup that finds
// the record already written can ask for it for the signal under way.
void exit_at_fatal_signal(int status);

// While one lives, a caught signal from outside waits: it is answered when the
// last one ends, as HeldSignals (held_signals.h) would have it delivered, so
// that no cleanup finds a record half changed. Where HeldSignals takes two
// system calls, this takes none: for a change made thousands of times a run.
// Never waits: the faults of the running instruction (SIGSEGV SIGBUS SIGILL
// SIGFPE SIGTRAP SIGSYS), which would strike again, and SIGABRT. A signal
// handled elsewhere (break_signal.h, the terminal's) is not held either.
class DeferredFatalSignals {
 public:
  DeferredFatalSignals();
  ~DeferredFatalSignals();
  DeferredFatalSignals(const DeferredFatalSignals&) = delete;
  DeferredFatalSignals& operator=(const DeferredFatalSignals&) = delete;
};

}  // namespace dl::host
