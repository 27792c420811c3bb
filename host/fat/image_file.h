// A disk image on the host, read at byte offsets. Nothing here writes to it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace dl::host::fat {

class ImageFile {
 public:
  // Raises what opening a drive's directory would (71 for a missing file).
  explicit ImageFile(const std::string& path);
  ~ImageFile();
  ImageFile(const ImageFile&) = delete;
  ImageFile& operator=(const ImageFile&) = delete;

  std::uint64_t size() const { return size_; }
  // Reads exactly `count` bytes at `offset`. Bytes beyond the end of the image
  // are a damaged image: 72 "Disk Media Error", as is a host read error.
  void read(std::uint64_t offset, std::uint8_t* bytes, std::size_t count);

 private:
  int fd_;
  std::uint64_t size_ = 0;
};

}  // namespace dl::host::fat
