#include "host/signals/signal_tail.h"

#include <unistd.h>

#include <atomic>
#include <cassert>
#include <cstring>

#include "host/signals/fatal_signals.h"
#include "host/system.h"

namespace dl::host {
SignalTail::SignalTail(int fd) : fd_(fd) { slot_ = add_fatal_cleanup(write_out, this); }

SignalTail::~SignalTail() {
  remove_fatal_cleanup(slot_);
  current_ = -1;
}

void SignalTail::set(std::uint64_t offset, const std::uint8_t* held, std::size_t held_count,
                     const std::uint8_t* bytes, std::size_t count) {
  assert(count <= kLongest);
  const int next = current_ == 0 ? 1 : 0;
  Image& image = images_[next];
  image.offset = offset;
  image.held = held;
  image.held_count = held_count;
  image.count = count;
  std::memcpy(image.bytes, bytes, count);
  std::atomic_signal_fence(std::memory_order_release);
  current_ = next;
}

void SignalTail::write_out(int, void* context) {
  const SignalTail& tail = *static_cast<const SignalTail*>(context);
  const int current = tail.current_;
  if (current < 0) return;
  std::atomic_signal_fence(std::memory_order_acquire);
  const Image& image = tail.images_[current];
  // Nothing more can be done for the file when a write fails: the process is
  // ending.
  if (system::pwrite_whole(tail.fd_, image.held, image.held_count, image.offset) != 0) return;
  const std::uint64_t end = image.offset + image.held_count;
  if (system::pwrite_whole(tail.fd_, image.bytes, image.count, end) != 0) return;
  // Nothing may follow the image, however far the file had grown.
  if (::ftruncate(tail.fd_, static_cast<off_t>(end + image.count)) != 0) return;
}

}  // namespace dl::host
