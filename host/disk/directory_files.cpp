#include "host/disk/directory_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "base/ascii.h"
#include "base/dos_name.h"
#include "base/failure.h"
#include "host/disk/file_opening.h"
#include "host/disk/host_error.h"
#include "host/disk/host_file.h"

namespace dl::host {

DirectoryFiles::DirectoryFiles(const std::string& path) : directory_(path) {}

FileLook DirectoryFiles::look(const std::string& dos_name) {
  const std::string wanted = ascii_upper(dos_name);
  if (!is_dos_name(wanted)) return {FileState::Gone, 0};
  if (std::optional<std::uint64_t> size = directory_.regular_size(wanted)) {
    return {FileState::Readable, *size};
  }
  std::optional<std::string> host_name = other_host_name(wanted);
  if (!host_name) return {FileState::Gone, 0};
  if (*host_name != wanted) {
    if (std::optional<std::uint64_t> size = directory_.regular_size(*host_name)) {
      return {FileState::Readable, *size};
    }
  }
  return look_by_opening(*host_name);
}

FileState DirectoryFiles::access(const std::string& dos_name) {
  const std::string wanted = ascii_upper(dos_name);
  if (!is_dos_name(wanted)) return FileState::Gone;
  // Until a name was missed, every file was found by its own name; after,
  // the table says which entry is the file, as a look found it.
  std::string host_name = wanted;
  if (visible_) {
    std::optional<std::string> other = other_host_name(wanted);
    if (!other) return FileState::Gone;
    host_name = std::move(*other);
  }
  if (::faccessat(directory_.fd(), host_name.c_str(), R_OK, AT_EACCESS) == 0) {
    return FileState::Readable;
  }
  if (errno == ENOENT || errno == ENOTDIR || errno == ELOOP) return FileState::Gone;
  const ErrorCode code = error_code_for(HostOp::Open, errno);
  if (code != kFileNotFound) raise(code);
  return FileState::NotReadable;
}

// Where a look at the entry tells nothing (this user may not look, or it is
// no longer a regular file), the open decides, as it does for Disk::open.
FileLook DirectoryFiles::look_by_opening(const std::string& host_name) {
  std::optional<system::Fd> opened;
  try {
    opened = open_for_reading(directory_, host_name);
  } catch (const Failure& failure) {
    if (failure.code != kFileNotFound) throw;
    return {FileState::NotReadable, 0};
  }
  if (!opened) return {FileState::Gone, 0};
  struct stat status {};
  if (::fstat(opened->get(), &status) != 0) raise(error_code_for(HostOp::Open, errno));
  return {FileState::Readable, static_cast<std::uint64_t>(status.st_size)};
}

std::unique_ptr<BlockFile> DirectoryFiles::open(const std::string& dos_name, ReadAhead read_ahead) {
  const std::string wanted = ascii_upper(dos_name);
  if (!is_dos_name(wanted)) return nullptr;
  std::optional<ReadingFile> opened;
  try {
    opened = open_sized_for_reading(directory_, wanted);
  } catch (const Failure& failure) {
    // Refused: the file itself, unless the entry is no regular file and
    // another name is the file.
    if (failure.code != kFileNotFound || directory_.regular_size(wanted)) throw;
  }
  if (!opened) {
    std::optional<std::string> host_name = other_host_name(wanted);
    if (!host_name || *host_name == wanted) return nullptr;
    opened = open_sized_for_reading(directory_, *host_name);
    if (!opened) return nullptr;
  }
  // Only advice: its failure changes nothing. The read-ahead that a first
  // read starts (even of pages in the cache) is work for nothing where a file
  // is read in pieces, or whole within the kernel's own window (128 KiB): the
  // reads ask for all that is wanted. A file of one page has none to spare.
  const bool long_read = read_ahead == ReadAhead::Sequential && opened->size > 128 * 1024;
  if (long_read || opened->size > 4096) {
    ::posix_fadvise(opened->descriptor.get(), 0, 0,
                    long_read ? POSIX_FADV_SEQUENTIAL : POSIX_FADV_RANDOM);
  }
  return guard_memory(kOutOfMemory, [&]() -> std::unique_ptr<BlockFile> {
    return std::make_unique<HostFile>(std::move(opened->descriptor), opened->size);
  });
}

std::optional<std::string> DirectoryFiles::other_host_name(const std::string& dos_name) {
  if (!visible_) {
    guard_memory(kOutOfMemory, [&] {
      std::vector<std::pair<std::string, std::string>> visible;
      for (HostEntry& entry : directory_.host_entries()) {
        if (!entry.dos_name.empty()) {
          visible.emplace_back(std::move(entry.dos_name), std::move(entry.host_name));
        }
      }
      std::sort(visible.begin(), visible.end());
      visible_ = std::move(visible);
    });
  }
  auto found = std::lower_bound(visible_->begin(), visible_->end(), dos_name,
                                [](const std::pair<std::string, std::string>& entry,
                                   const std::string& name) { return entry.first < name; });
  if (found == visible_->end() || found->first != dos_name) return std::nullopt;
  return found->second;
}

}  // namespace dl::host
