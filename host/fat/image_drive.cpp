/*
 * Serves a directory inside a FAT image as a drive that can only be read. Each public call mounts
 * the image anew, walks from the root to the drive's directory and works on the entries found
 * there. Failures travel as raised error codes, and guard_memory() wraps the work that allocates.
 */
#include "host/fat/image_drive.h"

#include <optional>
#include <utility>

#include "base/ascii.h"
#include "base/failure.h"
#include "host/fat/directory_entry.h"
#include "host/fat/fat_file.h"
#include "host/fat/fat_volume.h"

namespace dl::host::fat {
namespace {

// The volume, and the entries of the drive's directory as they are now.
struct Mounted {
  std::shared_ptr<FatVolume> volume;
  std::vector<DirectoryEntry> entries;
};

// The first entry of `kind` seen by the DOS name `wanted` (upper case).
const DirectoryEntry* entry_named(const std::vector<DirectoryEntry>& entries, EntryKind kind,
                                  const std::string& wanted) {
  for (const DirectoryEntry& entry : entries) {
    if (entry.kind == kind && dos_name_of(entry) == wanted) return &entry;
  }
  return nullptr;
}

// Goes down one directory for each name in location.directory, replacing the entries at each step,
// so that those of the last one remain. An empty list leaves the root's entries.
Mounted mount(const ImageLocation& location) {
  Mounted mounted;
  mounted.volume = std::make_shared<FatVolume>(location.image, location.partition);
  mounted.entries = mounted.volume->read_directory(0);
  for (const std::string& name : location.directory) {
    const DirectoryEntry* found = entry_named(mounted.entries, EntryKind::Directory, name);
    if (found == nullptr) raise(kDiskNotReady);
    // Only the ".." of a directory under the root holds cluster 0.
    if (!mounted.volume->is_data_cluster(found->first_cluster)) raise(kDiskMediaError);
    mounted.entries = mounted.volume->read_directory(found->first_cluster);
  }
  return mounted;
}

std::optional<DirectoryEntry> file_named(const Mounted& mounted, const std::string& dos_name) {
  const std::string wanted = ascii_upper(dos_name);
  if (wanted.empty()) return std::nullopt;
  const DirectoryEntry* found = entry_named(mounted.entries, EntryKind::File, wanted);
  if (found == nullptr) return std::nullopt;
  // A copy, so that the entry outlives the Mounted it was found in, which in exists() is a
  // temporary.
  return *found;
}

}  // namespace

ImageDrive::ImageDrive(ImageLocation location) : location_(std::move(location)) {}

std::vector<std::string> ImageDrive::list() {
  return guard_memory(kOutOfMemory, [&] {
    std::vector<std::string> names;
    // Binding to a member of the temporary keeps the whole Mounted alive until the loop ends.
    for (const DirectoryEntry& entry : mount(location_).entries) {
      if (is_ordinary_file(entry)) names.push_back(dos_name_of(entry));
    }
    return names;
  });
}

bool ImageDrive::exists(const std::string& dos_name) {
  return guard_memory(kOutOfMemory,
                      [&] { return file_named(mount(location_), dos_name).has_value(); });
}

std::unique_ptr<BlockFile> ImageDrive::open(const std::string& dos_name, Access access) {
  return guard_memory(kOutOfMemory, [&]() -> std::unique_ptr<BlockFile> {
    Mounted mounted = mount(location_);
    // Tested after mounting, so that an image that cannot be read raises its own error before
    // write protection is reported, and before the name is looked up, so that a missing file
    // opened for writing gives 70 and not null.
    if (access != Access::Read) raise(kDiskWriteProtect);
    std::optional<DirectoryEntry> entry = file_named(mounted, dos_name);
    if (!entry) return nullptr;
    // The file takes over the reference to the volume, which so stays alive after `mounted` is
    // gone.
    return std::make_unique<FatFile>(std::move(mounted.volume), *entry);
  });
}

void ImageDrive::remove(const std::string& dos_name) {
  if (!exists(dos_name)) raise(kFileNotFound);
  raise(kDiskWriteProtect);
}

}  // namespace dl::host::fat
