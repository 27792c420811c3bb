// A disk image on the host, read at byte offsets. Nothing here writes to it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "host/system.h"

namespace dl::host::fat {

// What tells one state of an image file from another: a file put in the
// image's place differs in its device or inode, and writing to the image
// changes its modification time (and mostly its size).
struct ImageIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t size = 0;
  std::int64_t modified_seconds = 0;
  std::int64_t modified_nanoseconds = 0;

  bool operator==(const ImageIdentity&) const = default;
};

// The identity of the file at `path` now; none when the host cannot say (the
// file is gone, or was never there).
std::optional<ImageIdentity> identity_at(const std::string& path);

class ImageFile {
 public:
  // Raises what opening a drive's directory would (71 for a missing file).
  explicit ImageFile(const std::string& path);

  // The file as it was when it was opened.
  const ImageIdentity& identity() const { return identity_; }
  std::uint64_t size() const { return identity_.size; }
  // Reads exactly `count` bytes at `offset`. Bytes beyond the end of the image
  // are a damaged image: 72 "Disk Media Error", as is a host read error.
  void read(std::uint64_t offset, std::uint8_t* bytes, std::size_t count);

 private:
  system::Fd descriptor_;
  ImageIdentity identity_;
};

}  // namespace dl::host::fat
