/*
 * Keeps one string per drive letter in an array indexed by slot_of(), an empty string standing for
 * an unmapped letter. Parsing checks letters through the same function, so both accept the same
 * range in either case.
 */
#include "host/disk/drive_map.h"

#include <cassert>
#include <utility>

namespace dl::host {
namespace {

// The slot of a drive letter, or -1.
int slot_of(char letter) {
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  if (letter < kFirstDrive || letter > kLastDrive) return -1;
  return letter - kFirstDrive;
}

}  // namespace

void DriveMap::set(char letter, std::string directory) {
  int slot = slot_of(letter);
  assert(slot >= 0 && !directory.empty());
  directories_[static_cast<std::size_t>(slot)] = std::move(directory);
}

bool DriveMap::has(char letter) const { return !directory(letter).empty(); }

const std::string& DriveMap::directory(char letter) const {
  // Static because a reference to it is returned and must outlive the call.
  static const std::string none;
  int slot = slot_of(letter);
  if (slot < 0) return none;
  return directories_[static_cast<std::size_t>(slot)];
}

std::optional<DriveMapping> parse_drive_mapping(std::string_view text) {
  // Three characters at least, so "C=" is refused rather than giving an empty directory.
  if (text.size() < 3 || text[1] != '=') return std::nullopt;
  int slot = slot_of(text[0]);
  if (slot < 0) return std::nullopt;
  return DriveMapping{static_cast<char>(kFirstDrive + slot), std::string(text.substr(2))};
}

}  // namespace dl::host
