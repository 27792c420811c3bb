/*
 * Serves a directory inside a disk image as a drive, from a mount that holds the open volume and
 * the directory's entries. The calls that need the directory go through mounted(), which compares
 * the image file with the mounted one and rebuilds the mount when they differ. Names are then
 * looked up in a sorted list, and an opened file takes its own share of the volume, so it outlives
 * a remount. Writing and removing end in an error.
 */
#include "host/disk/fat/image_drive.h"

#include <algorithm>
#include <utility>

#include "base/ascii.h"
#include "base/failure.h"
#include "host/disk/fat/fat_file.h"
#include "host/disk/fat/image_file.h"

namespace dl::host::fat {
namespace {

// The first entry of `kind` seen by the DOS name `wanted` (upper case).
const DirectoryEntry* entry_named(const std::vector<DirectoryEntry>& entries, EntryKind kind,
                                  const std::string& wanted) {
  // The pointer returned leads into `entries` and is good until that vector changes.
  for (const DirectoryEntry& entry : entries) {
    if (entry.kind == kind && dos_name_of(entry) == wanted) return &entry;
  }
  return nullptr;
}

// The files of an image drive. A look opens the file, so that a chain that
// cannot hold its size is met at the look (72), as it always was; whether a
// file may be read asks nothing more of it.
class ImageFiles final : public DriveFiles {
 public:
  // Keeps a reference to the drive, which must therefore outlive this object.
  explicit ImageFiles(ImageDrive& drive) : drive_(drive) {}

  FileLook look(const std::string& dos_name) override {
    std::unique_ptr<BlockFile> file = open(dos_name, ReadAhead::Pieces);
    if (!file) return {FileState::Gone, 0};
    return {FileState::Readable, file->size()};
  }
  FileState access(const std::string& dos_name) override {
    // Looks at the directory alone, so a file with a broken chain counts as readable here and
    // raises when it is opened.
    return drive_.exists(dos_name) ? FileState::Readable : FileState::Gone;
  }
  std::unique_ptr<BlockFile> open(const std::string& dos_name, ReadAhead) override {
    return drive_.open(dos_name, Access::Read);
  }

 private:
  ImageDrive& drive_;
};

}  // namespace

ImageDrive::ImageDrive(ImageLocation location) : location_(std::move(location)) {}

const ImageDrive::Mount& ImageDrive::mounted() {
  // The reference returned holds until the next call that mounts afresh, so callers use it within
  // one operation.
  if (mount_ && identity_at(location_.image) == mount_->volume->identity()) return *mount_;
  // Dropped before the new mount is built, so that a failure on the way leaves no outdated mount
  // behind.
  mount_.reset();
  Mount mount;
  mount.volume = std::make_shared<FatVolume>(location_.image, location_.partition);
  std::vector<DirectoryEntry> entries = mount.volume->read_directory(0);
  // Descends one level per name, starting at the root; with no names the drive is the root itself.
  // `found` points into `entries`, so its cluster is read before the new listing replaces them.
  for (const std::string& name : location_.directory) {
    const DirectoryEntry* found = entry_named(entries, EntryKind::Directory, name);
    if (found == nullptr) raise(kDiskNotReady);
    // Only the ".." of a directory under the root holds cluster 0.
    if (!mount.volume->is_data_cluster(found->first_cluster)) raise(kDiskMediaError);
    entries = mount.volume->read_directory(found->first_cluster);
  }
  for (const DirectoryEntry& entry : entries) {
    if (entry.kind != EntryKind::File) continue;
    mount.files.push_back(NamedFile{dos_name_of(entry), entry});
    // Hidden and system files stay out of the listing but remain in `files`, where they can be
    // opened by name. The listing is filled before the sort and so keeps the order of the
    // directory.
    if (is_ordinary_file(entry)) {
      const std::string& name = mount.files.back().name;
      mount.listed.push_back({name, name, std::nullopt, ""});
    }
  }
  // Stable, so that of two entries with one name the first stays first.
  std::stable_sort(mount.files.begin(), mount.files.end(),
                   [](const NamedFile& a, const NamedFile& b) { return a.name < b.name; });
  // Stored as the last step, when the volume, the path and the entries have all been read without
  // an error.
  mount_ = std::move(mount);
  return *mount_;
}

const DirectoryEntry* ImageDrive::file_named(const Mount& mount, const std::string& dos_name) {
  const std::string wanted = ascii_upper(dos_name);
  if (wanted.empty()) return nullptr;
  // Relies on the sort by name in mounted(). The search lands on the first of several equal names,
  // which the stable sort left in directory order.
  auto found = std::lower_bound(
      mount.files.begin(), mount.files.end(), wanted,
      [](const NamedFile& file, const std::string& name) { return file.name < name; });
  if (found == mount.files.end() || found->name != wanted) return nullptr;
  return &found->entry;
}

std::vector<std::string> ImageDrive::list() {
  return guard_memory(kOutOfMemory, [&] {
    const std::vector<HostEntry>& listed = mounted().listed;
    std::vector<std::string> names;
    names.reserve(listed.size());
    for (const HostEntry& entry : listed) names.push_back(entry.dos_name);
    return names;
  });
}

std::vector<HostEntry> ImageDrive::host_entries() {
  return guard_memory(kOutOfMemory, [&] { return mounted().listed; });
}

bool ImageDrive::exists(const std::string& dos_name) {
  return guard_memory(kOutOfMemory, [&] { return file_named(mounted(), dos_name) != nullptr; });
}

std::unique_ptr<BlockFile> ImageDrive::open(const std::string& dos_name, Access access) {
  return guard_memory(kOutOfMemory, [&]() -> std::unique_ptr<BlockFile> {
    // Mounting comes before the access check, so a missing image raises 71 even when the caller
    // wants to write, and a write to a good image raises 70 whether the file exists or not.
    const Mount& mount = mounted();
    if (access != Access::Read) raise(kDiskWriteProtect);
    const DirectoryEntry* entry = file_named(mount, dos_name);
    if (entry == nullptr) return nullptr;
    // The constructor walks the chain, so damage to this file's chain raises 72 here and not at a
    // later read.
    return std::make_unique<FatFile>(mount.volume, *entry);
  });
}

std::unique_ptr<DriveFiles> ImageDrive::files() {
  return guard_memory(kOutOfMemory, [&]() -> std::unique_ptr<DriveFiles> {
    return std::make_unique<ImageFiles>(*this);
  });
}

void ImageDrive::remove(const std::string& dos_name) {
  // The lookup comes first so that a missing file gives 53 and an existing one 70; a mount that
  // fails raises its own error before either.
  if (!exists(dos_name)) raise(kFileNotFound);
  raise(kDiskWriteProtect);
}

}  // namespace dl::host::fat
