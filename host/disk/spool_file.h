// Bytes set aside to be copied elsewhere later, in a file without a name in a
// given directory: however much it holds, it takes no memory, and nothing of
// it stays on the disk however the process ends. Made with O_TMPFILE; where
// the file system has none, a file made with O_CREAT|O_EXCL and removed at
// once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "host/system.h"

namespace dl::host {

class SpoolFile {
 public:
  // None, with the reason in `error`, when it cannot be made. `directory` ""
  // is the working directory.
  static std::unique_ptr<SpoolFile> make(const std::string& directory, std::string& error);
  ~SpoolFile();
  SpoolFile(const SpoolFile&) = delete;
  SpoolFile& operator=(const SpoolFile&) = delete;

  // Adds the bytes at the end: 0, or the errno of the write that failed,
  // after which the spool holds what it held before. Async-signal-safe.
  int append(std::string_view bytes) noexcept;
  // The bytes held.
  std::uint64_t size() const noexcept { return size_; }
  // Reads up to `count` bytes from `offset` into `bytes`: how many (0 past
  // the end), or -1 with errno set. Async-signal-safe.
  long read_at(std::uint64_t offset, char* bytes, std::size_t count) noexcept;

 private:
  explicit SpoolFile(system::Fd fd) : fd_(std::move(fd)) {}

  system::Fd fd_;
  std::uint64_t size_ = 0;
};

}  // namespace dl::host
