#include "host/disk/area_directory.h"

#include <fcntl.h>
#include <sys/resource.h>

#include <algorithm>
#include <utility>

#include "base/failure.h"
#include "host/disk/file_opening.h"
#include "host/disk/host_directory.h"
#include "host/disk/host_file.h"

namespace dl::host {
namespace {

// A file no larger is read in one read (audit/listing_lines.h reads pieces of
// 64 KiB).
constexpr std::uint64_t kReadWhole = 64 * 1024;

class HostAreaDirectory final : public AreaDirectory {
 public:
  explicit HostAreaDirectory(std::unique_ptr<HostDirectory> directory)
      : directory_(std::move(directory)) {}

  std::vector<HostEntry> entries() override {
    return guard_memory(kOutOfMemory, [&] { return directory_->area_entries(); });
  }

  std::optional<std::uint64_t> size_of(const std::string& host_name) override {
    return directory_->regular_size(host_name);
  }

  std::optional<FileFacts> facts_of(const std::string& host_name) override {
    std::optional<struct stat> status = directory_->regular_status(host_name);
    if (!status) return std::nullopt;
    return FileFacts{static_cast<std::uint64_t>(status->st_size), local_date_of(*status)};
  }

  std::unique_ptr<BlockFile> open(const std::string& host_name) override {
    return guard_memory(kOutOfMemory, [&]() -> std::unique_ptr<BlockFile> {
      std::optional<system::Fd> opened = open_for_reading(*directory_, host_name);
      if (!opened) return nullptr;
      const int descriptor = opened->get();
      auto file = std::make_unique<HostFile>(std::move(*opened), Mapping::None);
      // Read from start to end, as a drive's files are; the many listings of
      // a board that are read whole in one read need no word of it.
      if (file->size() > kReadWhole) ::posix_fadvise(descriptor, 0, 0, POSIX_FADV_SEQUENTIAL);
      return file;
    });
  }

 private:
  std::unique_ptr<HostDirectory> directory_;
};

}  // namespace

std::unique_ptr<AreaDirectory> open_host_area_directory(const std::string& path) {
  return guard_memory(kOutOfMemory, [&]() -> std::unique_ptr<AreaDirectory> {
    std::unique_ptr<HostDirectory> directory = HostDirectory::open_if_there(path);
    if (!directory) return nullptr;
    return std::make_unique<HostAreaDirectory>(std::move(directory));
  });
}

std::size_t area_directories_held_at_once() {
  constexpr rlim_t kReserved = 128;  // the run's own files, the printer, the document
  // Each holds its listing's buffer too (up to 32 KiB for a large directory).
  constexpr rlim_t kMost = 1024;
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
  const rlim_t available = limit.rlim_cur == RLIM_INFINITY ? kMost * 2 : limit.rlim_cur;
  if (available <= 2 * kReserved) return 0;
  return static_cast<std::size_t>(std::min((available - kReserved) / 2, kMost));
}

}  // namespace dl::host
