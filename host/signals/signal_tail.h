// The bytes a file being written must end with should a signal end the
// process now: kept ready for the fatal-signal handler (fatal_signals.h),
// which writes them with pwrite and cuts the file there with ftruncate, both
// safe in a signal handler.
//
// An image is the bytes the file ends with: a run of the caller's own memory,
// held where it is (a writer's pending blocks), then a short copy (the block
// being filled, with its end mark). Two images take turns: set() fills the
// one the handler is not looking at, then turns the handler to it with one
// store, so that a signal in the middle of set() still finds the previous
// image whole.
#pragma once

#include <signal.h>

#include <cstddef>
#include <cstdint>

namespace dl::host {

class SignalTail {
 public:
  static constexpr std::size_t kLongest = 256;

  // `fd` stays open for as long as this tail is armed.
  explicit SignalTail(int fd);
  // Disarms: the handler no longer writes to the descriptor.
  ~SignalTail();
  SignalTail(const SignalTail&) = delete;
  SignalTail& operator=(const SignalTail&) = delete;

  // The file is to end at `offset` with the `held_count` bytes at `held`,
  // which stay as they are until the next set() or until the tail is
  // disarmed, then with a copy of the `count` (at most kLongest) bytes at
  // `bytes`.
  void set(std::uint64_t offset, const std::uint8_t* held, std::size_t held_count,
           const std::uint8_t* bytes, std::size_t count);

 private:
  struct Image {
    std::uint64_t offset = 0;
    const std::uint8_t* held = nullptr;
    std::size_t held_count = 0;
    std::size_t count = 0;
    std::uint8_t bytes[kLongest] = {};
  };

  static void write_out(int signal_number, void* context);

  int fd_;
  int slot_ = -1;
  Image images_[2];
  volatile sig_atomic_t current_ = -1;  // the image the handler writes; -1 none
};

}  // namespace dl::host
