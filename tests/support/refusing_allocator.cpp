/*
 * Replaces the global operator new and delete with versions over malloc and free, and counts
 * allocations while watching so that a chosen one can be refused. The array and nothrow forms go
 * through the plain operator new, so a request is counted once and refused in one place.
 */
#include "support/refusing_allocator.h"

#include <cstdlib>
#include <new>

namespace dl::test {
namespace {

bool watching = false;
long counted = 0;
// Zero-based index of the allocation to refuse; a negative value refuses none.
long refused = -1;
Refusal mode = Refusal::OnlyThat;

bool refuses_next() {
  if (!watching) return false;
  long index = counted++;
  if (refused < 0) return false;
  // With `refused` at 2, calls 0 and 1 succeed and call 2 fails; call 3 succeeds under OnlyThat
  // and fails under ThatAndAllAfter.
  return index == refused || (mode == Refusal::ThatAndAllAfter && index > refused);
}

}  // namespace

void refuse_allocation(long allowed, Refusal refusal) {
  counted = 0;
  refused = allowed;
  mode = refusal;
  watching = true;
}

long allow_allocations() {
  watching = false;
  refused = -1;
  return counted;
}

}  // namespace dl::test

// The replaceable allocation functions; the aligned forms are left to the
// library, uncounted.
void* operator new(std::size_t size) {
  if (dl::test::refuses_next()) throw std::bad_alloc();
  for (;;) {
    // malloc(0) may return null, which would look like exhausted memory, so a size of zero asks
    // for one byte.
    if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
    std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
    // The handler may free memory, so malloc is tried again after it returns; a handler that
    // cannot help has to throw or remove itself.
    handler();
  }
}

void* operator new[](std::size_t size) { return ::operator new(size); }

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return ::operator new(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void* operator new[](std::size_t size, const std::nothrow_t& nothrow) noexcept {
  return ::operator new(size, nothrow);
}

void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
