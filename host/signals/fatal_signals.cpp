#include "host/signals/fatal_signals.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <vector>

namespace dl::host {
namespace {

constexpr int kSlotCount = 16;

struct Slot {
  FatalCleanup cleanup = nullptr;
  void* context = nullptr;
  volatile sig_atomic_t used = 0;
};

Slot slots[kSlotCount];
volatile sig_atomic_t ending = 0;
volatile sig_atomic_t exit_status = -1;  // -1: the signal itself ends the process
bool caught = false;
volatile sig_atomic_t deferring = 0;  // DeferredFatalSignals alive
volatile sig_atomic_t deferred = 0;   // the first signal that came meanwhile

bool may_wait(int signal_number) {
  switch (signal_number) {
    case SIGSEGV:
    case SIGBUS:
    case SIGILL:
    case SIGFPE:
    case SIGTRAP:
    case SIGSYS:
    case SIGABRT: return false;
    default: return true;
  }
}

std::vector<int> fatal_signal_numbers() {
  std::vector<int> numbers = {
      SIGHUP,    SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGUSR1,   SIGSEGV,
      SIGUSR2,   SIGALRM, SIGTERM, SIGXCPU, SIGPROF, SIGIO,  SIGSYS, SIGVTALRM,
#ifdef SIGSTKFLT
      SIGSTKFLT,
#endif
#ifdef SIGPWR
      SIGPWR,
#endif
  };
  for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) numbers.push_back(number);
  return numbers;
}

void on_fatal_signal(int signal_number) {
  if (deferring > 0 && may_wait(signal_number)) {
    if (deferred == 0) deferred = signal_number;
    return;
  }
  if (ending == 0) {
    ending = 1;
    for (Slot& slot : slots) {
      if (slot.used == 0) continue;
      std::atomic_signal_fence(std::memory_order_acquire);
      slot.cleanup(signal_number, slot.context);
    }
  }
  if (exit_status >= 0) ::_exit(exit_status);
  // The signal is blocked while its handler runs: raised again under the
  // default action, it ends the process as soon as the handler returns. A
  // fault (SIGSEGV, SIGBUS) ends it there too, before the faulting
  // instruction could run again.
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  ::sigaction(signal_number, &standard, nullptr);
  ::raise(signal_number);
}

}  // namespace

void catch_fatal_signals() {
  if (caught) return;
  caught = true;
  const std::vector<int> numbers = fatal_signal_numbers();
  sigset_t caught_set;
  sigemptyset(&caught_set);
  for (int number : numbers) sigaddset(&caught_set, number);
  struct sigaction action {};
  action.sa_handler = on_fatal_signal;
  // While one cleanup runs, another signal waits; the first one ends the
  // process, and the second never runs.
  action.sa_mask = caught_set;
  action.sa_flags = 0;
  for (int number : numbers) {
    struct sigaction before {};
    if (::sigaction(number, nullptr, &before) != 0) continue;
    const bool at_default = (before.sa_flags & SA_SIGINFO) == 0 && before.sa_handler == SIG_DFL;
    if (!at_default) continue;
    ::sigaction(number, &action, nullptr);
  }
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGXFSZ, &ignore, nullptr);
}

int add_fatal_cleanup(FatalCleanup cleanup, void* context) {
  catch_fatal_signals();
  for (int index = 0; index < kSlotCount; ++index) {
    Slot& slot = slots[index];
    if (slot.used != 0) continue;
    slot.cleanup = cleanup;
    slot.context = context;
    // The handler sees the slot used only once it is whole.
    std::atomic_signal_fence(std::memory_order_release);
    slot.used = 1;
    return index;
  }
  return -1;
}

void remove_fatal_cleanup(int slot) {
  if (slot < 0 || slot >= kSlotCount) return;
  slots[slot].used = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

void exit_at_fatal_signal(int status) { exit_status = status; }

DeferredFatalSignals::DeferredFatalSignals() {
  deferring = deferring + 1;
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

DeferredFatalSignals::~DeferredFatalSignals() {
  std::atomic_signal_fence(std::memory_order_seq_cst);
  deferring = deferring - 1;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  if (deferring == 0 && deferred != 0) {
    const int signal_number = deferred;
    deferred = 0;
    ::raise(signal_number);
  }
}

}  // namespace dl::host
