/*
 * Answers a directory search one file per call, with the place in the search kept in the caller's
 * block. The first call parses the pattern, takes a snapshot of the matching names and gives the
 * first; the calls after it ignore their pattern and go on from the block. When the names run out,
 * the end word becomes 0xFFFF and the next call starts a new search, so a caller has to reach that
 * end before it asks for another pattern.
 */
#include "scan/find_file.h"

#include <cstring>
#include <utility>

#include "host/disk/disk.h"
#include "scan/directory_views.h"
#include "scan/dos_pattern.h"
#include "scan/scanned_drives.h"

namespace dl {
namespace {

// Bytes 0-17 of the block carry the search from call to call: the drive, 11 pattern characters,
// the snapshot's number and a 32-bit index, low byte first.
constexpr int kDriveOffset = 0;
constexpr int kPatternOffset = 1;
constexpr int kSnapshotOffset = 12;
constexpr int kIndexOffset = 14;
constexpr int kAttributeOffset = 21;

void put16(SearchBlock& block, int offset, std::uint16_t value) {
  block.bytes[offset] = static_cast<std::uint8_t>(value & 0xFF);
  block.bytes[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

std::uint16_t get16(const SearchBlock& block, int offset) {
  return static_cast<std::uint16_t>(block.bytes[offset] | (block.bytes[offset + 1] << 8));
}

void put32(SearchBlock& block, int offset, std::uint32_t value) {
  put16(block, offset, static_cast<std::uint16_t>(value & 0xFFFF));
  put16(block, offset + 2, static_cast<std::uint16_t>(value >> 16));
}

std::uint32_t get32(const SearchBlock& block, int offset) {
  return get16(block, offset) | (static_cast<std::uint32_t>(get16(block, offset + 2)) << 16);
}

}  // namespace

FileSearch::FileSearch(host::Disk& disk) : disk_(disk) {}

void FileSearch::take_snapshot(char drive, const std::string& form83) {
  snapshot_.clear();
  snapshot_ = matching_names(drive, form83);
  ++snapshot_id_;
}

std::vector<std::string> FileSearch::matching_names(char drive, const std::string& form83) {
  if (!disk_.has_drive(drive)) return {};
  if (views_ != nullptr && view_use_ == ViewUse::Walk) {
    const std::vector<std::string>* noted =
        views_->names(drive, form83, disk_.directory_stamp(drive));
    // These names were filtered when they were noted. An empty list is an answer too; only null
    // leads to a new listing.
    if (noted != nullptr) return *noted;
  }
  // Taken before the listing: a change while it runs sets another stamp.
  std::optional<host::DirectoryStamp> stamp;
  if (views_ != nullptr && view_use_ == ViewUse::Note) stamp = disk_.directory_stamp(drive);
  std::vector<std::string> names =
      keeper_ != nullptr
          ? keeper_->keep(drive, disk_.seen_entries(drive, keeper_->hidden_entries()))
          : disk_.list(drive);
  // Has to come before the loop below, which moves the strings out of `names`.
  if (views_ != nullptr && view_use_ == ViewUse::Note) views_->note(drive, stamp, names);
  const DosPattern pattern{drive, form83};
  std::vector<std::string> matching;
  for (std::string& name : names) {
    if (matches(pattern, name)) matching.push_back(std::move(name));
  }
  return matching;
}

bool FileSearch::next_match(SearchBlock& block) {
  char drive = static_cast<char>(block.bytes[kDriveOffset]);
  if (get16(block, kSnapshotOffset) != snapshot_id_) {
    // A block from an earlier search: walk the directory as it is now.
    std::string form83(reinterpret_cast<const char*>(&block.bytes[kPatternOffset]), 11);
    take_snapshot(drive, form83);
    put16(block, kSnapshotOffset, snapshot_id_);
  }
  // A new snapshot leaves the index as it was: a block that stood at 3 goes on with the fourth
  // name of the new list.
  std::uint32_t index = get32(block, kIndexOffset);
  if (index >= snapshot_.size()) return false;
  const std::string& name = snapshot_[index];
  put32(block, kIndexOffset, index + 1);
  block.bytes[kAttributeOffset] = 0x20;
  // This word is also the end marker: zero here tells a match from the 0xFFFF of an end.
  put16(block, SearchBlock::kEndMarkerOffset, 0);  // time stamp: midnight
  put16(block, 24, 0);                             // date stamp
  put32(block, 26, 0);                             // size
  // Without the clearing, "A.B" found after "COMMAND.COM" would read "A.BMAND.COM".
  std::memset(&block.bytes[SearchBlock::kNameOffset], 0, 13);
  std::memcpy(&block.bytes[SearchBlock::kNameOffset], name.data(), name.size());
  return true;
}

void FileSearch::FindFile(const TextValue& pattern, SearchBlock& block) {
  bool found = false;
  if (state_ == 0) {
    state_ = 1;
    std::optional<DosPattern> parsed = parse_dos_pattern(pattern, disk_.current_drive());
    if (parsed) {
      take_snapshot(parsed->drive, parsed->form83);
      block.bytes[kDriveOffset] = static_cast<std::uint8_t>(parsed->drive);
      std::memcpy(&block.bytes[kPatternOffset], parsed->form83.data(), 11);
      put16(block, kSnapshotOffset, snapshot_id_);
      put32(block, kIndexOffset, 0);
      found = next_match(block);
    }
  } else {
    found = next_match(block);
  }
  // An invalid pattern ends here as well, just like a search without a match.
  if (!found) {
    put16(block, SearchBlock::kEndMarkerOffset, 0xFFFF);
    state_ = 0;
  }
}

}  // namespace dl
