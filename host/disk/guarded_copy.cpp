#include "host/disk/guarded_copy.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace dl::host {

CopyGuard copy_guard;
bool copy_guard_installed = false;

namespace {

// The handler puts an anonymous page in place of the one that failed and
// returns; the faulting access then runs again on that page, the copy
// finishes on it, and the flag tells the caller that the copy did not reach
// the file.
long page_size = 0;
struct sigaction earlier {};

bool inside(const unsigned char* start, const void* address) {
  auto at = reinterpret_cast<std::uintptr_t>(address);
  auto first = reinterpret_cast<std::uintptr_t>(start);
  return at >= first && at - first < copy_guard.count;
}

void on_bus_error(int signal_number, siginfo_t* info, void* context) {
  if (copy_guard.guarding != 0 && info->si_code > 0 &&
      (inside(copy_guard.from, info->si_addr) || inside(copy_guard.to, info->si_addr))) {
    int saved_errno = errno;
    auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
    void* page =
        reinterpret_cast<void*>(address - address % static_cast<std::uintptr_t>(page_size));
    void* replaced = ::mmap(page, static_cast<std::size_t>(page_size), PROT_READ | PROT_WRITE,
                            MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
    errno = saved_errno;
    if (replaced != MAP_FAILED) {
      copy_guard.failed = 1;
      return;
    }
    // No memory for even one page: the access cannot be saved.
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

}  // namespace

[[gnu::noinline, gnu::cold]] void install_copy_guard() {
  page_size = ::sysconf(_SC_PAGESIZE);
  struct sigaction action {};
  action.sa_sigaction = on_bus_error;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  sigaction(SIGBUS, &action, &earlier);
  copy_guard_installed = true;
}

}  // namespace dl::host
