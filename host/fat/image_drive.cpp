#include "host/fat/image_drive.h"

#include <new>
#include <optional>
#include <utility>

#include "base/failure.h"
#include "host/dos_name.h"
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

Mounted mount(const ImageLocation& location) {
  Mounted mounted;
  mounted.volume = std::make_shared<FatVolume>(location.image, location.partition);
  mounted.entries = mounted.volume->read_directory(0);
  for (const std::string& name : location.directory) {
    const DirectoryEntry* found = nullptr;
    for (const DirectoryEntry& entry : mounted.entries) {
      if (entry.kind == EntryKind::Directory && dos_name_of(entry) == name) {
        found = &entry;
        break;
      }
    }
    if (found == nullptr) raise(kDiskNotReady);
    // Only the ".." of a directory under the root holds cluster 0.
    if (!mounted.volume->is_data_cluster(found->first_cluster)) raise(kDiskMediaError);
    mounted.entries = mounted.volume->read_directory(found->first_cluster);
  }
  return mounted;
}

std::optional<DirectoryEntry> file_named(const Mounted& mounted, const std::string& dos_name) {
  const std::string wanted = upper_case(dos_name);
  if (wanted.empty()) return std::nullopt;
  for (const DirectoryEntry& entry : mounted.entries) {
    if (entry.kind == EntryKind::File && dos_name_of(entry) == wanted) return entry;
  }
  return std::nullopt;
}

}  // namespace

ImageDrive::ImageDrive(ImageLocation location) : location_(std::move(location)) {}

std::vector<std::string> ImageDrive::list() {
  try {
    std::vector<std::string> names;
    for (const DirectoryEntry& entry : mount(location_).entries) {
      if (is_ordinary_file(entry)) names.push_back(dos_name_of(entry));
    }
    return names;
  } catch (const std::bad_alloc&) {
    raise(kOutOfMemory);
  }
}

bool ImageDrive::exists(const std::string& dos_name) {
  try {
    return file_named(mount(location_), dos_name).has_value();
  } catch (const std::bad_alloc&) {
    raise(kOutOfMemory);
  }
}

std::unique_ptr<BlockFile> ImageDrive::open(const std::string& dos_name, Access access) {
  try {
    Mounted mounted = mount(location_);
    if (access != Access::Read) raise(kDiskWriteProtect);
    std::optional<DirectoryEntry> entry = file_named(mounted, dos_name);
    if (!entry) return nullptr;
    return std::make_unique<FatFile>(std::move(mounted.volume), *entry);
  } catch (const std::bad_alloc&) {
    raise(kOutOfMemory);
  }
}

void ImageDrive::remove(const std::string& dos_name) {
  if (!exists(dos_name)) raise(kFileNotFound);
  raise(kDiskWriteProtect);
}

}  // namespace dl::host::fat
