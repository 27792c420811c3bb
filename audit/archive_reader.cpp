#include "audit/archive_reader.h"

#include <cerrno>
#include <cstdio>
#include <exception>
#include <limits>
#include <memory>
#include <string_view>
#include <utility>

#include "audit/archive_kinds.h"
#include "audit/archive_library.h"
#include "audit/gzip_check.h"
#include "base/failure.h"
#include "host/disk/disk.h"

namespace dl {
namespace {

// The file as the library reads it. A seek lands in the piece read last when
// it can, so the many small seeks of a ZIP's members read the disk once.
struct Source {
  host::BlockFile& file;
  std::uint64_t size;
  std::vector<std::uint8_t>& piece;
  std::uint64_t read_budget;
  std::uint64_t piece_start = 0;
  std::size_t piece_length = 0;
  std::uint64_t position = 0;
  std::uint64_t bytes_read = 0;
  bool over_budget = false;
  // What the disk raised inside a callback: no exception may cross the
  // library's frames, so it waits here until the library has let go.
  std::exception_ptr failure{};
};

la_ssize_t read_callback(struct archive* archive, void* data, const void** buffer) {
  Source& source = *static_cast<Source*>(data);
  if (source.position >= source.size) return 0;
  const bool in_piece = source.position >= source.piece_start &&
                        source.position < source.piece_start + source.piece_length;
  if (!in_piece) {
    if (source.bytes_read >= source.read_budget) {
      source.over_budget = true;
      archive_library().set_error(archive, EFBIG, "read more than its budget");
      return ARCHIVE_FATAL;
    }
    try {
      source.piece_length =
          source.file.read_at(source.position, source.piece.data(), source.piece.size());
    } catch (...) {
      source.failure = std::current_exception();
      archive_library().set_error(archive, EIO, "the disk failed");
      return ARCHIVE_FATAL;
    }
    source.piece_start = source.position;
    source.bytes_read += source.piece_length;
    // The file is shorter now than when it was opened: it ends here.
    if (source.piece_length == 0) return 0;
  }
  const std::size_t skip = static_cast<std::size_t>(source.position - source.piece_start);
  *buffer = source.piece.data() + skip;
  const std::size_t length = source.piece_length - skip;
  source.position += length;
  return static_cast<la_ssize_t>(length);
}

la_int64_t seek_callback(struct archive*, void* data, la_int64_t offset, int whence) {
  Source& source = *static_cast<Source*>(data);
  la_int64_t base = 0;
  if (whence == SEEK_CUR) base = static_cast<la_int64_t>(source.position);
  if (whence == SEEK_END) base = static_cast<la_int64_t>(source.size);
  if (offset < -base || offset > std::numeric_limits<la_int64_t>::max() - base) {
    return ARCHIVE_FATAL;
  }
  source.position = static_cast<std::uint64_t>(base + offset);
  return base + offset;
}

la_int64_t skip_callback(struct archive*, void* data, la_int64_t request) {
  Source& source = *static_cast<Source*>(data);
  if (request <= 0 || source.position >= source.size) return 0;
  const std::uint64_t skipped =
      std::min(static_cast<std::uint64_t>(request), source.size - source.position);
  source.position += skipped;
  return static_cast<la_int64_t>(skipped);
}

struct ArchiveRelease {
  void operator()(struct archive* archive) const { archive_library().read_free(archive); }
};
using ArchiveHandle = std::unique_ptr<struct archive, ArchiveRelease>;

ArchiveHandle make_archive() {
  const ArchiveLibrary& library = archive_library();
  ArchiveHandle archive(library.read_new());
  if (!archive) raise(kOutOfMemory);
  for (ArchiveLibrary::Support support : library.supports) {
    if (support(archive.get()) != ARCHIVE_OK) raise(kOutOfMemory);
  }
  return archive;
}

std::string library_reason(struct archive* archive) {
  const char* text = archive_library().error_string(archive);
  return text != nullptr ? text : "the library gave no reason";
}

// The format's name and the compressions' around it, innermost first; a file
// compressed whole is named by its compressions.
std::string format_name(struct archive* archive) {
  std::string name;
  if (archive_library().format(archive) != ARCHIVE_FORMAT_RAW) {
    const char* format = archive_library().format_name(archive);
    name = format != nullptr ? format : "";
  }
  // The last filter is the file itself ("none").
  for (int filter = 0; filter + 1 < archive_library().filter_count(archive); ++filter) {
    if (!name.empty()) name += ", ";
    name += archive_library().filter_name(archive, filter);
  }
  return name;
}

std::string member_name(struct archive_entry* entry) {
  const char* name = archive_library().entry_pathname_utf8(entry);
  if (name == nullptr) name = archive_library().entry_pathname(entry);
  return name != nullptr ? name : "";
}

std::uint64_t read_budget(const ArchiveBudget& budget, std::uint64_t size) {
  constexpr std::uint64_t kMost = std::numeric_limits<std::uint64_t>::max();
  const std::uint64_t times = budget.reads_per_size;
  if (times > 0 && size > (kMost - budget.extra_read_bytes) / times) return kMost;
  return size * times + budget.extra_read_bytes;
}

std::string read_budget_reason(const ArchiveBudget& budget) {
  return "read more than " + std::to_string(budget.reads_per_size) +
         " times its size: not tested to its end";
}

std::string unpacked_budget_reason(const ArchiveBudget& budget) {
  return "more than " + std::to_string(budget.unpacked_bytes >> 20) +
         " MiB unpacked: not tested to its end";
}

// What has been found so far.
struct Found {
  std::optional<std::string> damage{};
  std::optional<std::string> untested{};
  std::optional<std::string> over_budget{};
  bool any() const { return damage || untested || over_budget; }
};

enum class ArchiveOpen { No, Yes };

// One archive's members, read through the library.
class Reading {
 public:
  Reading(struct archive* archive, Source& source, const ArchiveBudget& budget,
          ArchiveReading reading)
      : archive_(archive), source_(source), budget_(budget), reading_(reading) {}

  // Reads every member, or up to the description; fills the test but its state.
  void members(ArchiveTest& test, Found& found);
  // The library failed, and reads no further; `member` is the member it was
  // reading, if any. Before the archive is open, no format has been chosen,
  // and the library must not be asked of one.
  void stop(Found& found, const std::string& member, ArchiveOpen open = ArchiveOpen::Yes);
  // The members whose headers were read.
  std::uint64_t count() const { return count_; }

 private:
  // Unpacks one member's data; false when the reading cannot go on.
  bool member_data(const std::string& name, bool describes, ArchiveTest& test, Found& found);

  struct archive* archive_;
  Source& source_;
  const ArchiveBudget& budget_;
  ArchiveReading reading_;
  std::uint64_t count_ = 0;
  std::uint64_t unpacked_ = 0;
  std::string description_bytes_;
  DescriptionRank best_ = DescriptionRank::None;
};

void Reading::stop(Found& found, const std::string& member, ArchiveOpen open) {
  if (source_.failure) return;
  if (source_.over_budget) {
    found.over_budget = read_budget_reason(budget_);
    return;
  }
  // After a member it could not unpack, the library may have lost its place:
  // what it says then is no proof of damage. Nor is what it says for lack of
  // memory, or of an archive whose names or data it cannot decrypt.
  if (found.damage || found.untested) return;
  const std::string reason =
      member.empty() ? library_reason(archive_) : member + ": " + library_reason(archive_);
  const bool encrypted =
      open == ArchiveOpen::Yes && archive_library().has_encrypted_entries(archive_) > 0;
  if (archive_library().error_number(archive_) == ENOMEM || encrypted) {
    found.untested = reason;
  } else {
    found.damage = reason;
  }
}

bool Reading::member_data(const std::string& name, bool describes, ArchiveTest& test,
                          Found& found) {
  description_bytes_.clear();
  bool whole = true;
  for (;;) {
    const void* block = nullptr;
    std::size_t length = 0;
    la_int64_t offset = 0;
    const int result = archive_library().data_block(archive_, &block, &length, &offset);
    if (result == ARCHIVE_EOF) break;
    unpacked_ += length;
    if (unpacked_ > budget_.unpacked_bytes) {
      found.over_budget = unpacked_budget_reason(budget_);
      return false;
    }
    if (describes && length > 0) {
      const std::size_t room = kDescriptionBytes - description_bytes_.size();
      if (length > room) whole = false;
      description_bytes_.append(static_cast<const char*>(block), std::min(length, room));
    }
    if (result == ARCHIVE_OK) continue;
    if (result == ARCHIVE_WARN) {
      // The data is unpacked, and its check value is wrong.
      if (!found.damage) found.damage = name + ": " + library_reason(archive_);
      return true;
    }
    if (result == ARCHIVE_FAILED) {
      if (!found.untested) found.untested = name + ": " + library_reason(archive_);
      return true;
    }
    stop(found, name);
    return false;
  }
  if (describes) test.description = description_of_text(name, description_bytes_, whole);
  return true;
}

void Reading::members(ArchiveTest& test, Found& found) {
  for (;;) {
    struct archive_entry* entry = nullptr;
    const int result = archive_library().next_header(archive_, &entry);
    if (result == ARCHIVE_EOF) return;
    // ARCHIVE_WARN here is a header read but not wholly understood (a name
    // not in the host's character set); its data is tested as any other.
    if (result < ARCHIVE_WARN) {
      stop(found, "");
      return;
    }
    test.format = format_name(archive_);
    if (count_ == 0 && archive_library().format(archive_) == ARCHIVE_FORMAT_RAW &&
        archive_library().filter_count(archive_) <= 1) {
      return;  // no archive to the library
    }
    if (++count_ > budget_.members) {
      found.over_budget =
          "more than " + std::to_string(budget_.members) + " members: not tested to its end";
      return;
    }
    const std::string name = member_name(entry);
    if (archive_library().entry_is_encrypted(entry)) {
      if (!found.untested) found.untested = name + ": encrypted";
      continue;
    }
    const DescriptionRank rank = archive_library().entry_filetype(entry) == AE_IFDIR
                                     ? DescriptionRank::None
                                     : description_rank(name);
    const bool describes = rank > best_;
    if (describes) best_ = rank;
    if (!member_data(name, describes, test, found)) return;
    if (reading_ == ArchiveReading::ToDescription && best_ == DescriptionRank::FileIdDiz) return;
  }
}

// The reader's buffers grow to what the files read so far needed, a piece at
// most, so that the small files of a board cost small buffers.
void grow(std::vector<std::uint8_t>& buffer, std::uint64_t bytes) {
  const std::size_t wanted =
      static_cast<std::size_t>(std::min<std::uint64_t>(bytes, ArchiveReader::kPiece));
  if (buffer.size() < wanted) guard_memory(kOutOfMemory, [&] { buffer.resize(wanted); });
}

// Read from the piece the library read last when it holds the file's end, as
// it does for every ZIP of less than a piece.
bool zip_end_found(host::BlockFile& file, const Source& source, std::vector<std::uint8_t>& buffer) {
  const std::uint64_t tail = std::min<std::uint64_t>(source.size, kZipEndBytes);
  const std::uint64_t start = source.size - tail;
  if (source.piece_length > 0 && source.piece_start <= start &&
      source.piece_start + source.piece_length >= source.size) {
    return holds_zip_end(source.piece.data() + (start - source.piece_start),
                         static_cast<std::size_t>(tail));
  }
  grow(buffer, tail);
  const std::size_t got = file.read_at(start, buffer.data(), static_cast<std::size_t>(tail));
  return holds_zip_end(buffer.data(), got);
}

}  // namespace

ArchiveReader::ArchiveReader(ArchiveBudget budget) : budget_(budget) {}

ArchiveTest ArchiveReader::read(host::BlockFile& file, ArchiveReading reading) {
  ArchiveTest test;
  const std::uint64_t size = file.size();
  if (size == 0) return test;
  grow(piece_, size);

  Source source{
      .file = file, .size = size, .piece = piece_, .read_budget = read_budget(budget_, size)};
  Found found;
  bool library_archive = true;
  bool zip = false;
  bool gzip_outermost = false;
  {
    ArchiveHandle archive = make_archive();
    struct archive* a = archive.get();
    archive_library().set_callback_data(a, &source);
    archive_library().set_read_callback(a, read_callback);
    archive_library().set_seek_callback(a, seek_callback);
    archive_library().set_skip_callback(a, skip_callback);
    Reading members(a, source, budget_, reading);
    if (archive_library().open1(a) < ARCHIVE_WARN) {
      test.format = format_name(a);
      members.stop(found, "", ArchiveOpen::No);
    } else {
      members.members(test, found);
      const int filters = archive_library().filter_count(a);
      // An archive of no members is taken for none: there is nothing in it to
      // test, and to the library a file of zeros is an empty tar. Compressed,
      // its compression is still tested.
      library_archive =
          filters > 1 || (archive_library().format(a) != ARCHIVE_FORMAT_RAW && members.count() > 0);
      zip = (archive_library().format(a) & ARCHIVE_FORMAT_BASE_MASK) == ARCHIVE_FORMAT_ZIP;
      gzip_outermost =
          filters >= 2 && archive_library().filter_code(a, filters - 2) == ARCHIVE_FILTER_GZIP;
    }
  }
  if (source.failure) std::rethrow_exception(source.failure);

  if (!library_archive && !found.any()) {
    std::uint8_t first[kSignatureBytes];
    const std::size_t got = file.read_at(0, first, sizeof first);
    std::optional<std::string> format = unread_format(first, got);
    if (format) {
      test.state = ArchiveState::NotTested;
      test.format = *format;
      test.reason = *format + ": a format the library does not read";
    } else {
      test.format.clear();
    }
    return test;
  }
  if (zip && !found.damage && reading == ArchiveReading::Whole &&
      !zip_end_found(file, source, output_)) {
    found.damage = "no end of central directory: the ZIP is cut off";
  }
  if (gzip_outermost && !found.any() && reading == ArchiveReading::Whole) {
    grow(piece_, kPiece);
    grow(output_, kPiece);
    const GzipCheck check = check_gzip(file, size, budget_.unpacked_bytes, piece_, output_);
    if (check.verdict == GzipVerdict::Wrong) found.damage = check.reason;
    if (check.verdict == GzipVerdict::OverBudget)
      found.over_budget = unpacked_budget_reason(budget_);
  }
  if (found.damage) {
    test.state = ArchiveState::Damaged;
    test.reason = *found.damage;
  } else if (found.over_budget || found.untested) {
    test.state = ArchiveState::NotTested;
    test.reason = found.over_budget ? *found.over_budget : *found.untested;
  } else {
    test.state = ArchiveState::Sound;
  }
  return test;
}

}  // namespace dl
