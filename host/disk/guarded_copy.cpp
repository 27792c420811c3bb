#include "host/disk/guarded_copy.h"

#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>

namespace dl::host {
namespace {

// The work file's records are copied through here a few million times in a
// run, so the guard costs a few stores and a load: no sigsetjmp. The handler
// puts an anonymous page in place of the one that failed and returns; the
// faulting access then runs again on that page, the copy finishes on it,
// and the flag tells the caller that the copy did not reach the file.
volatile std::sig_atomic_t guarding = 0;
volatile std::sig_atomic_t failed = 0;
// The two ranges of the copy under way: only a fault inside one of them is
// the copy's (a SIGBUS sent by another process carries no such address).
const unsigned char* volatile copy_to = nullptr;
const unsigned char* volatile copy_from = nullptr;
volatile std::size_t copy_count = 0;
long page_size = 0;
struct sigaction earlier {};
bool installed = false;

bool inside(const unsigned char* start, const void* address) {
  auto at = reinterpret_cast<std::uintptr_t>(address);
  auto first = reinterpret_cast<std::uintptr_t>(start);
  return at >= first && at - first < copy_count;
}

void on_bus_error(int signal_number, siginfo_t* info, void* context) {
  if (guarding != 0 && info->si_code > 0 &&
      (inside(copy_from, info->si_addr) || inside(copy_to, info->si_addr))) {
    int saved_errno = errno;
    auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
    void* page =
        reinterpret_cast<void*>(address - address % static_cast<std::uintptr_t>(page_size));
    void* replaced = ::mmap(page, static_cast<std::size_t>(page_size), PROT_READ | PROT_WRITE,
                            MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
    errno = saved_errno;
    if (replaced != MAP_FAILED) {
      failed = 1;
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

[[gnu::noinline, gnu::cold]] void install() {
  page_size = ::sysconf(_SC_PAGESIZE);
  struct sigaction action {};
  action.sa_sigaction = on_bus_error;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  sigaction(SIGBUS, &action, &earlier);
  installed = true;
}

// Copies fewer than 32 bytes in pieces of 16, 8, 4, 2 and 1 that do not
// overlap. A record is read back at once through its fields, in pieces of the
// same kind; a library memcpy of 9 to 16 bytes stores two overlapping words
// instead, and a read of the first field right after it waits for both to
// reach the cache.
void copy_small(unsigned char* to, const unsigned char* from, std::size_t count) {
  for (std::size_t piece = 16; piece > 0; piece /= 2) {
    if ((count & piece) != 0) {
      std::memcpy(to, from, piece);
      to += piece;
      from += piece;
    }
  }
}

constexpr std::size_t kSmallCopy = 31;

}  // namespace

bool guarded_copy(void* to, const void* from, std::size_t count) {
  if (!installed) install();
  failed = 0;
  copy_to = static_cast<const unsigned char*>(to);
  copy_from = static_cast<const unsigned char*>(from);
  copy_count = count;
  guarding = 1;
  // The copy stays between the two stores of the flag.
  std::atomic_signal_fence(std::memory_order_seq_cst);
  if (count <= kSmallCopy) {
    copy_small(static_cast<unsigned char*>(to), static_cast<const unsigned char*>(from), count);
  } else {
    std::memcpy(to, from, count);
  }
  std::atomic_signal_fence(std::memory_order_seq_cst);
  guarding = 0;
  return failed == 0;
}

}  // namespace dl::host
