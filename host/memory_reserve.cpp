#include "host/memory_reserve.h"

#include <cstddef>
#include <cstdlib>
#include <new>

namespace dl::host {
namespace {

// Many times what the end of a run makes (some hundreds of bytes of texts,
// paths and JSON), and small enough that the allocator keeps it among its own
// blocks, where a freed block is reused, rather than in a mapping of its own,
// which would go back to the system.
constexpr std::size_t kReserveBytes = 64 * 1024;

void* reserve = nullptr;

// The new-handler: called by operator new when the allocator has refused.
void give_back_reserve() {
  release_memory_reserve();
  throw std::bad_alloc();
}

}  // namespace

bool hold_memory_reserve() {
  reserve = std::malloc(kReserveBytes);
  if (reserve == nullptr) return false;
  std::set_new_handler(give_back_reserve);
  return true;
}

void release_memory_reserve() {
  if (reserve == nullptr) return;
  std::free(reserve);
  reserve = nullptr;
  std::set_new_handler(nullptr);
}

}  // namespace dl::host
