// A disk image on the host, read at byte offsets. Nothing here writes to it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "host/fat/descriptor.h"

namespace dl::host::fat {

class ImageFile {
 public:
  // Raises what opening a drive's directory would (71 for a missing file).
  explicit ImageFile(const std::string& path);

  std::uint64_t size() const { return size_; }
  // Reads exactly `count` bytes at `offset`. Bytes beyond the end of the image
  // are a damaged image: 72 "Disk Media Error", as is a host read error.
  void read(std::uint64_t offset, std::uint8_t* bytes, std::size_t count);

 private:
  Descriptor descriptor_;
  std::uint64_t size_ = 0;
};

}  // namespace dl::host::fat
