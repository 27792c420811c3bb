// Fuzzes the FAT image reader: any bytes as a disk image must end in a
// listing and readable files, or in 71 or 72, never in another failure, a
// crash, a hang or a huge allocation. The image lives in a memory file, so the
// reader sees a host file as it does in a run.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/ascii.h"
#include "base/failure.h"
#include "host/disk/fat/image_drive.h"

namespace {

using namespace dl;
using namespace dl::host;

std::string image_path(const std::uint8_t* data, std::size_t size) {
  static const int fd = ::memfd_create("fat-image-fuzz", MFD_CLOEXEC);
  if (fd < 0 || ::ftruncate(fd, 0) != 0) std::abort();
  std::size_t done = 0;
  while (done < size) {
    ssize_t put = ::pwrite(fd, data + done, size - done, static_cast<off_t>(done));
    if (put <= 0) std::abort();
    done += static_cast<std::size_t>(put);
  }
  return "/proc/self/fd/" + std::to_string(fd);
}

void expect_media_failure(const Failure& failure) {
  if (failure.code != kDiskMediaError && failure.code != kDiskNotReady) std::abort();
}

void read_whole(BlockFile& file) {
  const std::uint64_t size = file.size();
  std::vector<std::uint8_t> block(4096);
  std::uint64_t offset = 0;
  for (;;) {
    std::size_t got = file.read_at(offset, block.data(), block.size());
    if (got > block.size()) std::abort();
    if (got == 0) break;
    offset += got;
  }
  if (offset != size) std::abort();
  if (size > 0 && file.read_at(size / 2, block.data(), 1) != 1) std::abort();
}

void exercise(fat::ImageDrive& drive) {
  std::vector<std::string> names;
  try {
    names = drive.list();
  } catch (const Failure& failure) {
    expect_media_failure(failure);
    return;
  }
  for (const std::string& name : names) {
    if (name.size() > 12) std::abort();
  }
  // A few names show what all would: each open walks its own chain.
  if (names.size() > 32) names.resize(32);
  for (const std::string& name : names) {
    try {
      // A name as a program would write it is found again.
      const bool plain =
          !name.empty() && ascii_upper(name) == name && name.find('\0') == std::string::npos;
      if (plain && !drive.exists(name)) std::abort();
      std::unique_ptr<BlockFile> file = drive.open(name, Access::Read);
      if (plain && file == nullptr) std::abort();
      if (file != nullptr) read_whole(*file);
    } catch (const Failure& failure) {
      expect_media_failure(failure);
    }
    try {
      drive.open(name, Access::Replace);
      std::abort();
    } catch (const Failure& failure) {
      if (failure.code != kDiskWriteProtect) expect_media_failure(failure);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = image_path(data, size);
  // The whole image, a partition of the table, a logical partition, and a
  // directory inside.
  const fat::ImageLocation locations[] = {
      {path, 0, {}}, {path, 2, {}}, {path, 5, {}}, {path, 0, {"SUB"}}};
  for (const fat::ImageLocation& location : locations) {
    fat::ImageDrive drive(location);
    exercise(drive);
  }
  return 0;
}
