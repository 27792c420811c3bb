/*
 * Serves the drive letters from two backends, chosen per call: a letter with an ImageDrive in
 * images_ goes to it, any other to directories_. The constructor fills images_ once, so a letter
 * keeps its backend for the life of the disk. Listing, lookup, opening and removal run inside
 * on_drive(), which puts the letter on a failure, and open() wraps its result in FileOfDrive to do
 * the same for later reads and writes.
 */
#include "host/disk/mapped_disk.h"

#include <utility>

#include "base/failure.h"
#include "host/disk/fat/image_location.h"

namespace dl::host {
namespace {

// A file of a drive: a 71 that its reads and writes raise names the drive.
class FileOfDrive final : public BlockFile {
 public:
  // Takes ownership of `file`, which must not be null: the methods use it unchecked.
  FileOfDrive(char letter, std::unique_ptr<BlockFile> file)
      : letter_(letter), file_(std::move(file)) {}

  std::size_t read_at(std::uint64_t offset, std::uint8_t* bytes, std::size_t count) override {
    return on_drive(letter_, [&] { return file_->read_at(offset, bytes, count); });
  }
  void write_at(std::uint64_t offset, const std::uint8_t* bytes, std::size_t count) override {
    on_drive(letter_, [&] { file_->write_at(offset, bytes, count); });
  }
  std::uint64_t size() override {
    return on_drive(letter_, [&] { return file_->size(); });
  }
  void set_signal_end(std::uint64_t offset, const std::uint8_t* held, std::size_t held_count,
                      const std::uint8_t* bytes, std::size_t count) override {
    file_->set_signal_end(offset, held, held_count, bytes, count);
  }
  bool make_room(std::uint64_t offset, std::size_t count) override {
    return file_->make_room(offset, count);
  }
  void close() override {
    on_drive(letter_, [&] { file_->close(); });
  }

 private:
  char letter_;
  std::unique_ptr<BlockFile> file_;
};

}  // namespace

// `drives` is not moved into directories_, because the body still reads it.
MappedDisk::MappedDisk(DriveMap drives, char current_drive) : directories_(drives, current_drive) {
  for (char letter = kFirstDrive; letter <= kLastDrive; ++letter) {
    if (!drives.has(letter)) continue;
    fat::DriveTarget target = fat::drive_target(drives.directory(letter));
    // Any other kind leaves the slot null, which is what sends the letter to directories_.
    if (target.kind == fat::DriveKind::Image) {
      images_[static_cast<std::size_t>(letter - kFirstDrive)] =
          std::make_unique<fat::ImageDrive>(std::move(target.image));
    }
  }
}

fat::ImageDrive* MappedDisk::image_of(char letter) const {
  // Checked before the subtraction: a letter one below kFirstDrive gives -1, which the cast would
  // turn into a huge index.
  if (letter < kFirstDrive || letter > kLastDrive) return nullptr;
  return images_[static_cast<std::size_t>(letter - kFirstDrive)].get();
}

bool MappedDisk::has_drive(char letter) const { return directories_.has_drive(letter); }

char MappedDisk::current_drive() const { return directories_.current_drive(); }

std::vector<std::string> MappedDisk::list(char letter) {
  return on_drive(letter, [&] {
    if (fat::ImageDrive* image = image_of(letter)) return image->list();
    return directories_.list(letter);
  });
}

bool MappedDisk::exists(char letter, const std::string& dos_name) {
  return on_drive(letter, [&] {
    if (fat::ImageDrive* image = image_of(letter)) return image->exists(dos_name);
    return directories_.exists(letter, dos_name);
  });
}

std::unique_ptr<BlockFile> MappedDisk::open(char letter, const std::string& dos_name,
                                            Access access) {
  std::unique_ptr<BlockFile> file = on_drive(letter, [&] {
    if (fat::ImageDrive* image = image_of(letter)) return image->open(dos_name, access);
    return directories_.open(letter, dos_name, access);
  });
  // Null is passed on unwrapped, so the caller can test for it and no FileOfDrive holds a null
  // file.
  if (!file) return nullptr;
  return std::make_unique<FileOfDrive>(letter, std::move(file));
}

void MappedDisk::remove(char letter, const std::string& dos_name) {
  on_drive(letter, [&] {
    if (fat::ImageDrive* image = image_of(letter)) return image->remove(dos_name);
    directories_.remove(letter, dos_name);
  });
}

std::vector<HostEntry> MappedDisk::host_entries(char letter) {
  return on_drive(letter, [&] {
    // Qualified to run the base class's version on this disk; a plain host_entries(letter) would
    // dispatch to this override again without end.
    if (image_of(letter) != nullptr) return Disk::host_entries(letter);
    return directories_.host_entries(letter);
  });
}

}  // namespace dl::host
