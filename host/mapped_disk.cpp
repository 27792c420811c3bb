/*
 * Presents mapped drives of two kinds, host directories and disk images, through one set of calls.
 * The constructor sorts the letters once; afterwards each file operation asks image_of() and goes
 * to the image drive if there is one, else to directories_.
 */
#include "host/mapped_disk.h"

#include <utility>

#include "host/fat/image_location.h"

namespace dl::host {

// `drives` is copied into directories_, not moved, because the loop below still reads it.
MappedDisk::MappedDisk(DriveMap drives, char current_drive) : directories_(drives, current_drive) {
  for (char letter = kFirstDrive; letter <= kLastDrive; ++letter) {
    if (!drives.has(letter)) continue;
    fat::DriveTarget target = fat::drive_target(drives.directory(letter));
    if (target.kind == fat::DriveKind::Image) {
      images_[static_cast<std::size_t>(letter - kFirstDrive)] =
          std::make_unique<fat::ImageDrive>(std::move(target.image));
    }
  }
}

fat::ImageDrive* MappedDisk::image_of(char letter) const {
  // The range check must come before the subtraction, since a letter outside it would index beyond
  // images_. Null means that directories_ answers, for unmapped letters too.
  if (letter < kFirstDrive || letter > kLastDrive) return nullptr;
  return images_[static_cast<std::size_t>(letter - kFirstDrive)].get();
}

// directories_ was given the whole map, image letters included, so it can answer for both kinds.
bool MappedDisk::has_drive(char letter) const { return directories_.has_drive(letter); }

char MappedDisk::current_drive() const { return directories_.current_drive(); }

std::vector<std::string> MappedDisk::list(char letter) {
  if (fat::ImageDrive* image = image_of(letter)) return image->list();
  return directories_.list(letter);
}

bool MappedDisk::exists(char letter, const std::string& dos_name) {
  if (fat::ImageDrive* image = image_of(letter)) return image->exists(dos_name);
  return directories_.exists(letter, dos_name);
}

std::unique_ptr<BlockFile> MappedDisk::open(char letter, const std::string& dos_name,
                                            Access access) {
  if (fat::ImageDrive* image = image_of(letter)) return image->open(dos_name, access);
  return directories_.open(letter, dos_name, access);
}

void MappedDisk::remove(char letter, const std::string& dos_name) {
  if (fat::ImageDrive* image = image_of(letter)) return image->remove(dos_name);
  directories_.remove(letter, dos_name);
}

}  // namespace dl::host
