#include "host/guarded_copy.h"

#include <csetjmp>
#include <csignal>
#include <cstring>

namespace dl::host {
namespace {

sigjmp_buf copy_abandoned;
volatile std::sig_atomic_t guarding = 0;
struct sigaction earlier {};
bool installed = false;

void on_bus_error(int signal_number, siginfo_t* info, void* context) {
  if (guarding != 0) {
    guarding = 0;
    siglongjmp(copy_abandoned, 1);
  }
  if ((earlier.sa_flags & SA_SIGINFO) != 0) {
    earlier.sa_sigaction(signal_number, info, context);
  } else if (earlier.sa_handler != SIG_DFL && earlier.sa_handler != SIG_IGN) {
    earlier.sa_handler(signal_number);
  } else {
    // Returning runs the faulting access again, now under the default action.
    std::signal(SIGBUS, SIG_DFL);
  }
}

void install() {
  if (installed) return;
  struct sigaction action {};
  action.sa_sigaction = on_bus_error;
  // Not blocked while handled, so that leaving by siglongjmp leaves the
  // signal mask as it was without a system call on every copy.
  action.sa_flags = SA_SIGINFO | SA_NODEFER;
  sigemptyset(&action.sa_mask);
  sigaction(SIGBUS, &action, &earlier);
  installed = true;
}

}  // namespace

bool guarded_copy(void* to, const void* from, std::size_t count) {
  install();
  if (sigsetjmp(copy_abandoned, 0) != 0) return false;
  guarding = 1;
  std::memcpy(to, from, count);
  guarding = 0;
  return true;
}

}  // namespace dl::host
