#include "host/console/terminal_signals.h"

#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "host/signals/fatal_signals.h"

namespace dl::host {
namespace {

// Everything a handler reads is prepared beforehand and changed only with the
// handlers' signals blocked.
struct HeldTerminal {
  volatile sig_atomic_t held = 0;
  int fd = -1;
  termios found{};
  termios raw{};
  char restore_bytes[1024] = {};
  std::size_t restore_length = 0;
};

HeldTerminal terminal;
std::atomic<bool> resized{false};
std::atomic<bool> resumed{false};

int fatal_slot = -1;
struct sigaction stop_previous;
struct sigaction continue_previous;
struct sigaction resize_previous;
struct sigaction stop_action;

// A terminal that is not the controlling one (a test's pseudo-terminal) has
// no foreground to lose.
bool in_foreground() {
  pid_t group = tcgetpgrp(terminal.fd);
  return group < 0 || group == getpgrp();
}

void restore_on_fatal_signal(int, void*) { terminal_restore(); }

void on_stop(int) {
  int saved_errno = errno;
  // Keys typed for the program and not read yet do not go on to the shell.
  if (terminal.held && in_foreground()) tcflush(terminal.fd, TCIFLUSH);
  terminal_restore();
  // Stop as the default action would: SIGTSTP is blocked while this handler
  // runs, so it waits until the mask lets it through with its default action.
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  sigaction(SIGTSTP, &default_action, nullptr);
  ::raise(SIGTSTP);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigset_t previous;
  sigprocmask(SIG_UNBLOCK, &stop, &previous);
  // Continued, or never stopped (an orphaned process group is not): the
  // terminal is taken again here, whether SIGCONT comes or not.
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  sigaction(SIGTSTP, &stop_action, nullptr);
  terminal_resume();
  errno = saved_errno;
}

void on_continue(int) {
  int saved_errno = errno;
  terminal_resume();
  errno = saved_errno;
}

void on_resize(int) { resized.store(true); }

// A signal the program was started with ignored (SIGTSTP from a shell without
// job control) stays ignored.
void arm(int signal_number, const struct sigaction& action, struct sigaction* previous) {
  sigaction(signal_number, nullptr, previous);
  if (previous->sa_handler != SIG_IGN) sigaction(signal_number, &action, nullptr);
}

void arm_signals() {
  stop_action = {};
  stop_action.sa_handler = on_stop;
  sigemptyset(&stop_action.sa_mask);
  sigaddset(&stop_action.sa_mask, SIGCONT);
  sigaddset(&stop_action.sa_mask, SIGWINCH);
  stop_action.sa_flags = 0;
  arm(SIGTSTP, stop_action, &stop_previous);

  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = on_continue;
  arm(SIGCONT, action, &continue_previous);
  action.sa_handler = on_resize;
  arm(SIGWINCH, action, &resize_previous);

  fatal_slot = add_fatal_cleanup(restore_on_fatal_signal, nullptr);
}

void disarm_signals() {
  sigaction(SIGTSTP, &stop_previous, nullptr);
  sigaction(SIGCONT, &continue_previous, nullptr);
  sigaction(SIGWINCH, &resize_previous, nullptr);
  remove_fatal_cleanup(fatal_slot);
  fatal_slot = -1;
}

}  // namespace

bool hold_terminal(int fd) {
  termios found{};
  if (tcgetattr(fd, &found) != 0) return false;
  termios raw = found;
  raw.c_iflag &= ~(BRKINT | ICRNL | INLCR | IGNCR | ISTRIP | IXON | PARMRK);
  // A line feed goes out as CR LF, so that another writer's lines do not
  // staircase; the consoles count on it: the line console ends its lines by
  // LF alone, the terminal console addresses the cursor after every line feed.
  // A carriage return and a letter go out as written: escape sequences hold
  // both.
  raw.c_oflag |= OPOST | ONLCR;
  raw.c_oflag &= ~(OCRNL | ONOCR | ONLRET | OLCUC);
  // The terminal's suspend key (Ctrl-Z) stays its own: at any moment, during
  // the audit too, it stops the whole foreground job with SIGTSTP, as outside
  // raw mode, and on_stop() hands the terminal back. Its other signal keys are
  // plain keys: Ctrl-C is the break key, read as a byte. NOFLSH: the terminal
  // drops nothing at the key; on_stop() drops what was typed ahead, and what
  // was sent to the terminal still reaches it.
  raw.c_lflag &= ~(ECHO | ECHONL | ICANON | IEXTEN);
  raw.c_lflag |= ISIG | NOFLSH;
  raw.c_cc[VINTR] = _POSIX_VDISABLE;
  raw.c_cc[VQUIT] = _POSIX_VDISABLE;
  raw.c_cflag &= ~CSIZE;
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;

  // Every signal is held while prepared data change, so that no handler that
  // reads them (the fatal ones' included) finds them half made.
  HeldSignals held;
  terminal.fd = fd;
  terminal.found = found;
  terminal.raw = raw;
  resized.store(false);
  resumed.store(false);
  arm_signals();
  terminal.held = 1;
  bool raw_now = tcsetattr(fd, TCSANOW, &raw) == 0;
  if (!raw_now) {
    terminal.held = 0;
    disarm_signals();
  }
  return raw_now;
}

void set_restore_bytes(std::string_view bytes) {
  HeldSignals held;
  std::size_t length =
      bytes.size() < sizeof terminal.restore_bytes ? bytes.size() : sizeof terminal.restore_bytes;
  std::memcpy(terminal.restore_bytes, bytes.data(), length);
  terminal.restore_length = length;
}

void release_terminal() {
  HeldSignals held;
  if (terminal.held) {
    terminal.held = 0;
    // Keys typed for the program and never read do not go on to the shell.
    tcsetattr(terminal.fd, TCSAFLUSH, &terminal.found);
    disarm_signals();
  }
}

void terminal_restore() {
  // In the background the terminal is the shell's, and was handed back when
  // the program was stopped.
  if (!terminal.held || !in_foreground()) return;
  // Nothing more can be done for a terminal that takes no bytes; the modes
  // still matter.
  if (write(terminal.fd, terminal.restore_bytes, terminal.restore_length) < 0) {
  }
  tcsetattr(terminal.fd, TCSANOW, &terminal.found);
}

void terminal_resume() {
  if (!terminal.held || !in_foreground()) return;
  // Typed while the program was stopped: for the shell, or for nobody, never
  // an answer. Dropped before raw mode, so that a key typed once raw mode is
  // seen is kept.
  tcflush(terminal.fd, TCIFLUSH);
  tcsetattr(terminal.fd, TCSANOW, &terminal.raw);
  resumed.store(true);
}

bool take_terminal_resized() { return resized.exchange(false); }

bool take_terminal_resumed() { return resumed.exchange(false); }

bool terminal_event_pending() { return resized.load() || resumed.load(); }

namespace {

sigset_t terminal_signals() {
  sigset_t deferred;
  sigemptyset(&deferred);
  sigaddset(&deferred, SIGTSTP);
  sigaddset(&deferred, SIGCONT);
  sigaddset(&deferred, SIGWINCH);
  return deferred;
}

}  // namespace

DeferredTerminalSignals::DeferredTerminalSignals() : HeldSignals(terminal_signals()) {}

}  // namespace dl::host
