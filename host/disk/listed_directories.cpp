/*
 * Holds the raw records of drive directories between one reader and a later one, in a slot per
 * drive letter. A listing runs begin(), add() for each block, then end() or abandon(); listing_
 * names the slot being filled. take() hands a slot's records over once.
 */
#include "host/disk/listed_directories.h"

#include <cassert>
#include <new>
#include <utility>

namespace dl::host {
namespace {

std::size_t index_of(char letter) {
  assert(letter >= kFirstDrive && letter <= kLastDrive);
  return static_cast<std::size_t>(letter - kFirstDrive);
}

}  // namespace

bool ListedDirectories::begin(char letter, int directory) noexcept {
  Kept& drive = drives_[index_of(letter)];
  if (drive.kept || listing_ != 0) return false;
  // Taken before the first read, so that a change made while the directory is read shows in
  // take().
  std::optional<DirectoryStamp> stamp = stamp_directory(directory);
  if (!stamp) return false;
  drive = Kept{};
  drive.stamp = *stamp;
  listing_ = letter;
  return true;
}

bool ListedDirectories::add(const char* records, std::size_t size) noexcept {
  assert(listing_ != 0);
  ListedEntries& listed = drives_[index_of(listing_)].listed;
  try {
    listed.records.insert(listed.records.end(), records, records + size);
  } catch (const std::bad_alloc&) {
    // Also clears listing_, so neither add() nor end() may follow until another begin().
    abandon();
    return false;
  }
  return true;
}

void ListedDirectories::end() noexcept {
  assert(listing_ != 0);
  drives_[index_of(listing_)].kept = true;
  listing_ = 0;
}

void ListedDirectories::abandon() noexcept {
  if (listing_ == 0) return;
  drives_[index_of(listing_)] = Kept{};
  listing_ = 0;
}

std::optional<ListedEntries> ListedDirectories::take(char letter, int directory) {
  Kept& drive = drives_[index_of(letter)];
  if (!drive.kept) return std::nullopt;
  std::optional<ListedEntries> listed;
  // Still as listed: the same stamp, and no change since that its times
  // could hide.
  if (std::optional<DirectoryStamp> now = stamp_directory(directory); now && *now == drive.stamp) {
    listed = std::move(drive.listed);
  }
  // Emptied on a mismatch too: a stale listing is not tried again.
  drive = Kept{};
  return listed;
}

}  // namespace dl::host
