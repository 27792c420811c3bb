#include "audit/file_contents.h"

#include <xxhash.h>

#include <cstring>
#include <memory>
#include <utility>

#include "base/failure.h"
#include "host/disk/area_directory.h"
#include "host/disk/disk.h"

namespace dl {

OpenedFile open_stored_file(host::Disk& disk, const StoredFile& file) {
  try {
    std::unique_ptr<host::BlockFile> opened;
    if (file.directory.empty()) {
      opened = disk.open(file.drive, file.dos_name, host::Access::Read);
    } else if (std::unique_ptr<host::AreaDirectory> area =
                   disk.open_area_directory(file.directory)) {
      opened = area->open(file.dos_name);
    }
    return {opened ? Reading::Readable : Reading::Gone, std::move(opened)};
  } catch (const Failure& failure) {
    // What a file that is there but may not be read gives (host_error.h).
    if (failure.code != kFileNotFound) throw;
    return {Reading::NotReadable, nullptr};
  }
}

ContentReader::ContentReader(host::Disk& disk) : disk_(disk) {}

FileSize ContentReader::size_of(const StoredFile& file) {
  OpenedFile opened = open(file);
  if (!opened.file) return {opened.reading, 0};
  std::uint64_t size = opened.file->size();
  opened.file->close();
  return {Reading::Readable, size};
}

std::optional<ContentHash> ContentReader::hash_of(const StoredFile& file) {
  make_buffers();
  std::unique_ptr<host::BlockFile> opened = open(file).file;
  if (!opened) return std::nullopt;
  XXH3_state_t* state = hash_state();
  XXH3_128bits_reset(state);
  std::uint64_t size = opened->size();
  for (std::uint64_t offset = 0;;) {
    std::size_t got = opened->read_at(offset, first_.data(), first_.size());
    XXH3_128bits_update(state, first_.data(), got);
    offset += got;
    // Bytes added while the file is read are not its bytes as it was opened.
    if (got < first_.size() || offset >= size) break;
  }
  opened->close();
  XXH128_hash_t hash = XXH3_128bits_digest(state);
  return ContentHash{hash.low64, hash.high64};
}

bool ContentReader::same_bytes(const StoredFile& first, const StoredFile& second) {
  make_buffers();
  for (std::uint64_t offset = 0;; offset += kPiece) {
    std::optional<Piece> one = read_piece(first, offset, first_);
    if (!one) return false;
    std::optional<Piece> other = read_piece(second, offset, second_);
    if (!other) return false;
    if (one->length != other->length ||
        std::memcmp(first_.data(), second_.data(), one->length) != 0) {
      return false;
    }
    if (one->last || other->last) return one->last == other->last;
  }
}

std::optional<ContentReader::Piece> ContentReader::read_piece(const StoredFile& file,
                                                              std::uint64_t offset,
                                                              std::vector<std::uint8_t>& buffer) {
  std::unique_ptr<host::BlockFile> opened = open(file).file;
  if (!opened) return std::nullopt;
  std::size_t got = opened->read_at(offset, buffer.data(), buffer.size());
  bool last = got < buffer.size() || offset + got >= opened->size();
  opened->close();
  return Piece{got, last};
}

XXH3_state_t* ContentReader::hash_state() {
  if (!state_) {
    state_.reset(XXH3_createState());
    if (!state_) raise(kOutOfMemory);
  }
  return state_.get();
}

void ContentReader::StateRelease::operator()(XXH3_state_t* state) const { XXH3_freeState(state); }

void ContentReader::make_buffers() {
  if (!first_.empty()) return;
  guard_memory(kOutOfMemory, [&] {
    first_.resize(kPiece);
    second_.resize(kPiece);
  });
}

}  // namespace dl
