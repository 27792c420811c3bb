#include "host/printer/spooler_printer.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <utility>

#include "host/printer/deadline_write.h"
#include "host/signals/fatal_signals.h"

extern char** environ;

namespace dl::host {

namespace {

// Between looks at whether the command has ended.
constexpr std::chrono::milliseconds kWaitPause{5};

// For a command sent SIGTERM to end in before SIGKILL follows.
constexpr double kGraceSeconds = 1;

// Whether `child` has ended; it is not reaped, so its process id, and with it
// the number of the process group it leads, stays taken.
bool has_ended(pid_t child) {
  siginfo_t info{};
  for (;;) {
    if (::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0) {
      return info.si_pid == child;
    }
    if (errno != EINTR) return true;  // reaped by someone else: gone either way
  }
}

// Moves `fd` to a number above 2 with close-on-exec, so that dup2() onto the
// child's 0 always makes a new descriptor, even when our own standard input
// was closed and the pipe got 0. The number below 3 is closed.
system::Fd above_standard(system::Fd fd) {
  if (fd.get() > 2) return fd;
  return system::Fd(::fcntl(fd.get(), F_DUPFD_CLOEXEC, 3));
}

// The child's signal state: every disposition default (an ignored SIGPIPE
// would survive exec and confuse the command), nothing blocked, and a process
// group of its own. `attributes` has been initialised.
bool set_attributes(posix_spawnattr_t& attributes) {
  sigset_t all;
  sigset_t none;
  sigfillset(&all);
  sigemptyset(&none);
  const short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP;
  return posix_spawnattr_setflags(&attributes, flags) == 0 &&
         posix_spawnattr_setsigdefault(&attributes, &all) == 0 &&
         posix_spawnattr_setsigmask(&attributes, &none) == 0 &&
         posix_spawnattr_setpgroup(&attributes, 0) == 0;
}

// Standard input from the pipe, output and error on /dev/null, the working
// directory. `actions` has been initialised.
bool set_actions(posix_spawn_file_actions_t& actions, int input, const std::string& directory) {
  return posix_spawn_file_actions_adddup2(&actions, input, 0) == 0 &&
         posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0) == 0 &&
         posix_spawn_file_actions_adddup2(&actions, 1, 2) == 0 &&
         (directory.empty() ||
          posix_spawn_file_actions_addchdir_np(&actions, directory.c_str()) == 0);
}

// Runs `command` under /bin/sh -c with `input` as its standard input; -1 when
// it cannot be started.
pid_t spawn_shell(std::string& command, int input, const std::string& directory) {
  posix_spawnattr_t attributes;
  if (posix_spawnattr_init(&attributes) != 0) return -1;
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) {
    posix_spawnattr_destroy(&attributes);
    return -1;
  }
  pid_t child = -1;
  char shell[] = "/bin/sh";
  char dash_c[] = "-c";
  char* arguments[] = {shell, dash_c, command.data(), nullptr};
  if (!set_attributes(attributes) || !set_actions(actions, input, directory) ||
      ::posix_spawn(&child, shell, &actions, &attributes, arguments, environ) != 0) {
    child = -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return child;
}

}  // namespace

SpoolerPrinter::SpoolerPrinter(std::string command, std::string directory, double timeout_seconds)
    : command_(std::move(command)),
      directory_(std::move(directory)),
      timeout_seconds_(timeout_seconds) {}

SpoolerPrinter::~SpoolerPrinter() { finish(); }

PrinterStatus SpoolerPrinter::send(std::uint8_t byte) {
  assert(!finished_);
  if (!started_) start();
  if (!pipe_.is_open()) return io_error_status();
  const WriteResult result = write_byte_before(pipe_.get(), byte, deadline_after(timeout_seconds_));
  PrinterStatus status;
  status.timeout = result.outcome == WriteOutcome::TimedOut;
  status.io_error = result.outcome == WriteOutcome::Failed;
  return status;
}

PrinterStatus SpoolerPrinter::finish() {
  if (finished_) return {};
  finished_ = true;
  pipe_.close();
  if (child_ < 0) return {};
  const Deadline deadline = deadline_after(timeout_seconds_);
  for (;;) {
    int wait_status = 0;
    const pid_t ended = ::waitpid(child_, &wait_status, WNOHANG);
    if (ended == child_) {
      forget_child();
      if (WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 0) return {};
      return io_error_status();
    }
    if (ended < 0 && errno != EINTR) {
      // Someone else reaped it; nothing more can be known.
      forget_child();
      return {};
    }
    if (milliseconds_until(deadline) == 0) {
      stop_group();
      PrinterStatus status;
      status.timeout = true;
      return status;
    }
    pause_before(deadline, kWaitPause);
  }
}

void SpoolerPrinter::start() {
  started_ = true;
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return;
  const system::Fd input = above_standard(system::Fd(ends[0]));
  system::Fd output = above_standard(system::Fd(ends[1]));
  pid_t child = -1;
  if (input.is_open() && output.is_open() && ::fcntl(output.get(), F_SETFL, O_NONBLOCK) == 0) {
    child = spawn_shell(command_, input.get(), directory_);
  }
  if (child < 0) return;
  child_ = child;
  pipe_ = std::move(output);
  group_ = child;  // the child leads a process group of its own
  signal_slot_ = add_fatal_cleanup(pass_on_signal, this);
}

// The command is reaped only after the SIGKILL, so until then its group
// cannot have been given to another.
void SpoolerPrinter::stop_group() {
  ::kill(-child_, SIGTERM);
  const Deadline grace = deadline_after(kGraceSeconds);
  while (!has_ended(child_) && milliseconds_until(grace) > 0) pause_before(grace, kWaitPause);
  ::kill(-child_, SIGKILL);
  // A process in an uninterruptible wait dies only when the wait ends; it is
  // not waited for beyond the grace.
  const Deadline reaped = deadline_after(kGraceSeconds);
  for (;;) {
    int wait_status = 0;
    const pid_t ended = ::waitpid(child_, &wait_status, WNOHANG);
    if (ended < 0 && errno == EINTR) continue;
    if (ended != 0 || milliseconds_until(reaped) == 0) break;
    pause_before(reaped, kWaitPause);
  }
  forget_child();
}

void SpoolerPrinter::forget_child() {
  remove_fatal_cleanup(signal_slot_);
  signal_slot_ = -1;
  group_ = 0;
  child_ = -1;
}

void SpoolerPrinter::pass_on_signal(int signal_number, void* context) {
  const SpoolerPrinter& printer = *static_cast<const SpoolerPrinter*>(context);
  const pid_t group = printer.group_;
  if (group > 0 && (signal_number == SIGHUP || signal_number == SIGTERM)) {
    ::kill(-group, signal_number);
  }
}

}  // namespace dl::host
