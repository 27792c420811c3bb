#include "audit/file_contents.h"

#include <xxhash.h>

#include <cstring>
#include <memory>
#include <utility>

#include "base/failure.h"
#include "host/disk/area_directory.h"
#include "host/disk/disk.h"

namespace dl {
namespace {

// Whether a failure is what a file that is there but may not be read gives
// (host_error.h).
bool refused(const Failure& failure) { return failure.code == kFileNotFound; }

// The files of an area directory, each looked at by opening it, as its sizes
// were always learnt; the directory is opened once.
class AreaFiles final : public host::DriveFiles {
 public:
  explicit AreaFiles(std::unique_ptr<host::AreaDirectory> directory)
      : directory_(std::move(directory)) {}

  host::FileState access(const std::string& host_name) override { return look(host_name).state; }

  host::FileLook look(const std::string& host_name) override {
    std::unique_ptr<host::BlockFile> file;
    try {
      file = open(host_name, host::ReadAhead::Pieces);
    } catch (const Failure& failure) {
      if (!refused(failure)) throw;
      return {host::FileState::NotReadable, 0};
    }
    if (!file) return {host::FileState::Gone, 0};
    const std::uint64_t size = file->size();
    file->close();
    return {host::FileState::Readable, size};
  }

  std::unique_ptr<host::BlockFile> open(const std::string& host_name, host::ReadAhead) override {
    if (!directory_) return nullptr;
    return directory_->open(host_name);
  }

 private:
  std::unique_ptr<host::AreaDirectory> directory_;  // null: none there
};

Reading reading_of(host::FileState state) {
  switch (state) {
    case host::FileState::Readable: return Reading::Readable;
    case host::FileState::Gone: return Reading::Gone;
    case host::FileState::NotReadable: return Reading::NotReadable;
  }
  return Reading::Gone;
}

}  // namespace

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
    if (!refused(failure)) throw;
    return {Reading::NotReadable, nullptr};
  }
}

ContentReader::ContentReader(host::Disk& disk) : disk_(disk) {}

ContentReader::~ContentReader() = default;

host::DriveFiles& ContentReader::files_of(const StoredFile& file) {
  if (file.directory.empty()) {
    std::unique_ptr<host::DriveFiles>& files = drives_[file.drive];
    if (!files) files = disk_.drive_files(file.drive);
    return *files;
  }
  std::unique_ptr<host::DriveFiles>& files = areas_[file.directory];
  if (!files) files = std::make_unique<AreaFiles>(disk_.open_area_directory(file.directory));
  return *files;
}

OpenedFile ContentReader::open(const StoredFile& file, host::ReadAhead read_ahead) {
  try {
    std::unique_ptr<host::BlockFile> opened = files_of(file).open(file.dos_name, read_ahead);
    return {opened ? Reading::Readable : Reading::Gone, std::move(opened)};
  } catch (const Failure& failure) {
    if (!refused(failure)) throw;
    return {Reading::NotReadable, nullptr};
  }
}

FileSize ContentReader::size_of(const StoredFile& file) {
  const host::FileLook look = files_of(file).look(file.dos_name);
  return {reading_of(look.state), look.state == host::FileState::Readable ? look.size : 0};
}

Reading ContentReader::access(const StoredFile& file) {
  return reading_of(files_of(file).access(file.dos_name));
}

Reading ContentReader::ends_of(const StoredFile& file,
                               const std::function<bool(const ContentHash& head)>& tail_wanted,
                               FileEnds& ends) {
  if (ends_.empty()) guard_memory(kOutOfMemory, [&] { ends_.resize(kHead); });
  OpenedFile opened = open(file, host::ReadAhead::Pieces);
  if (!opened.file) return opened.reading;
  const std::size_t got = opened.file->read_at(0, ends_.data(), kHead);
  XXH128_hash_t head = XXH3_128bits(ends_.data(), got);
  ends = FileEnds{ContentHash{head.low64, head.high64}, std::nullopt};
  if (got == kHead && opened.file->size() > kHead && tail_wanted(ends.head)) {
    ends.tail = read_tail(*opened.file);
  }
  opened.file->close();
  return Reading::Readable;
}

FileHash ContentReader::tail_of(const StoredFile& file) {
  if (ends_.empty()) guard_memory(kOutOfMemory, [&] { ends_.resize(kHead); });
  OpenedFile opened = open(file, host::ReadAhead::Pieces);
  if (!opened.file) return {opened.reading, {}};
  const ContentHash tail = read_tail(*opened.file);
  opened.file->close();
  return {Reading::Readable, tail};
}

ContentHash ContentReader::read_tail(host::BlockFile& file) {
  const std::uint64_t size = file.size();
  // The last bytes, or those past the first where the file is shorter than
  // both.
  const std::uint64_t offset = size > 2 * kHead ? size - kHead : kHead;
  const std::size_t got = size > offset ? file.read_at(offset, ends_.data(), kHead) : 0;
  XXH128_hash_t tail = XXH3_128bits(ends_.data(), got);
  return ContentHash{tail.low64, tail.high64};
}

FileHash ContentReader::hash_of(const StoredFile& file) {
  make_buffers();
  OpenedFile opened = open(file, host::ReadAhead::Sequential);
  if (!opened.file) return {opened.reading, {}};
  XXH3_state_t* state = hash_state();
  XXH3_128bits_reset(state);
  std::uint64_t size = opened.file->size();
  for (std::uint64_t offset = 0;;) {
    std::size_t got = opened.file->read_at(offset, first_.data(), first_.size());
    XXH3_128bits_update(state, first_.data(), got);
    offset += got;
    // Bytes added while the file is read are not its bytes as it was opened.
    if (got < first_.size() || offset >= size) break;
  }
  opened.file->close();
  XXH128_hash_t hash = XXH3_128bits_digest(state);
  return {Reading::Readable, ContentHash{hash.low64, hash.high64}};
}

Comparison ContentReader::same_bytes(const StoredFile& first, const StoredFile& second) {
  make_buffers();
  Comparison comparison;
  if (!held_ || held_name_ != first) {
    if (held_) held_->close();
    held_.reset();
    held_name_.reset();
    OpenedFile opened = open(first, host::ReadAhead::Sequential);
    comparison.first = opened.reading;
    held_ = std::move(opened.file);
    if (held_) held_name_ = first;
  } else {
    comparison.first = Reading::Readable;
  }
  OpenedFile other = open(second, host::ReadAhead::Sequential);
  comparison.second = other.reading;
  if (!held_ || !other.file) return comparison;
  for (std::uint64_t offset = 0;; offset += kPiece) {
    Piece one = read_piece(*held_, offset, first_);
    Piece two = read_piece(*other.file, offset, second_);
    if (one.length != two.length || std::memcmp(first_.data(), second_.data(), one.length) != 0) {
      break;
    }
    if (one.last || two.last) {
      comparison.same = one.last == two.last;
      break;
    }
  }
  other.file->close();
  return comparison;
}

ContentReader::Piece ContentReader::read_piece(host::BlockFile& file, std::uint64_t offset,
                                               std::vector<std::uint8_t>& buffer) {
  std::size_t got = file.read_at(offset, buffer.data(), buffer.size());
  return Piece{got, got < buffer.size() || offset + got >= file.size()};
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
