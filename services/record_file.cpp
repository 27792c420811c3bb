#include "services/record_file.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <new>

#include "base/failure.h"
#include "host/disk/disk.h"
#include "host/disk/file_mapping.h"

namespace dl {
namespace {

// The signal end's copy: none, but from a byte that is there.
constexpr std::uint8_t kNoBytes[1] = {0};

}  // namespace

RecordFile::RecordFile(host::BlockFile& file, int record_length)
    : file_(file),
      mapping_(file.mapping()),
      buffer_(static_cast<std::size_t>(record_length), '\0'),
      scratch_(static_cast<std::size_t>(record_length) + kBlockLength) {
  assert(record_length >= 1 && record_length <= kMaxRecordLength);
}

RecordFile::~RecordFile() {
  // From here until the file is released, a signal leaves it as it is.
  if (!signal_end_set_) return;
  try {
    file_.set_signal_end(file_.size(), kNoBytes, 0, kNoBytes, 0);
  } catch (const Failure&) {
  }
}

void RecordFile::declare_fields(const std::vector<int>& widths) {
  std::vector<Field> fields;
  int offset = 0;
  for (int width : widths) {
    if (width < 0) raise(kIllegalFunctionCall);
    if (width > static_cast<int>(buffer_.size()) - offset) raise(kFieldOverflow);
    fields.push_back(Field{offset, width});
    offset += width;
  }
  fields_ = std::move(fields);
}

TextValue RecordFile::field(int index) const {
  return guard_memory(kOutOfStringSpace, [&] { return TextValue(field_bytes(index)); });
}

std::string_view RecordFile::field_bytes(int index) const {
  assert(index >= 0 && index < field_count());
  const Field& field = fields_[static_cast<std::size_t>(index)];
  return std::string_view(buffer_.data() + field.offset, static_cast<std::size_t>(field.width));
}

void RecordFile::assign_field(int index, const TextValue& source) {
  assert(index >= 0 && index < field_count());
  const Field& field = fields_[static_cast<std::size_t>(index)];
  std::size_t width = static_cast<std::size_t>(field.width);
  std::size_t copied = std::min(width, source.size());
  char* start = buffer_.data() + field.offset;
  std::memcpy(start, source.data(), copied);
  if (copied < width) std::memset(start + copied, ' ', width - copied);
}

void RecordFile::read_record(int record) {
  const std::size_t length = buffer_.size();
  auto* bytes = reinterpret_cast<std::uint8_t*>(buffer_.data());
  // A record wholly before the file's end is all the file's, held blocks or
  // not.
  if (read_mapped(record, bytes, length)) return;
  const std::uint64_t offset = offset_of(record);
  std::size_t got = 0;
  if (held_.empty()) {
    got = file_.read_at(offset, bytes, length);
  } else {
    // The part before the file's end from the file, the rest from the held
    // blocks.
    const std::uint64_t file_end = file_.size();
    if (offset < file_end) {
      got = file_.read_at(offset, bytes, std::min<std::size_t>(length, file_end - offset));
    }
    if (got < length && offset + got >= file_end && offset + got - file_end < held_.size()) {
      const std::size_t from = static_cast<std::size_t>(offset + got - file_end);
      const std::size_t piece = std::min(length - got, held_.size() - from);
      std::memcpy(bytes + got, held_.data() + from, piece);
      got += piece;
    }
  }
  if (got < length) std::memset(bytes + got, 0, length - got);
}

void RecordFile::write_record(int record) {
  write_record_from(record, reinterpret_cast<const std::uint8_t*>(buffer_.data()));
}

void RecordFile::write_record_from(int record, const std::uint8_t* bytes) {
  const std::uint64_t length = buffer_.size();
  if (write_mapped(record, bytes, length)) return;
  const std::uint64_t offset = offset_of(record);
  const std::uint64_t end = offset + length;
  const std::uint64_t block_end = (end + kBlockLength - 1) / kBlockLength * kBlockLength;
  const std::uint64_t file_end = file_.size();
  if (block_end <= file_end) {
    file_.write_at(offset, bytes, length);
    return;
  }
  if (appends_ == Appends::Held) {
    if (hold(offset, block_end, file_end, bytes)) return;
    if (!held_.empty()) {
      write_held();
      if (hold(offset, block_end, file_.size(), bytes)) return;
    }
  }
  write_directly(offset, bytes);
  if (signal_end_set_) set_signal_end(file_.size());
}

void RecordFile::finish() {
  if (!held_.empty()) write_held();
}

bool RecordFile::hold(std::uint64_t offset, std::uint64_t block_end, std::uint64_t file_end,
                      const std::uint8_t* bytes) {
  if (block_end - file_end > kMostHeld) return false;
  const std::size_t length = buffer_.size();
  // The part before the file's end goes to the file, the rest is held; the
  // blocks added read as 0x00 where the record does not fill them.
  std::size_t inside = 0;
  if (offset < file_end) {
    inside = static_cast<std::size_t>(std::min<std::uint64_t>(length, file_end - offset));
    file_.write_at(offset, bytes, inside);
  }
  if (held_.capacity() < kMostHeld) held_.reserve(kMostHeld);
  held_.resize(std::max<std::size_t>(held_.size(), static_cast<std::size_t>(block_end - file_end)),
               0x00);
  if (inside < length) {
    std::memcpy(held_.data() + (offset + inside - file_end), bytes + inside, length - inside);
  }
  set_signal_end(file_end);
  return true;
}

// The last block is completed in the same write: what the file already holds
// after the record is kept, the rest is 0x00.
void RecordFile::write_directly(std::uint64_t offset, const std::uint8_t* bytes) {
  const std::uint64_t length = buffer_.size();
  const std::uint64_t end = offset + length;
  const std::uint64_t block_end = (end + kBlockLength - 1) / kBlockLength * kBlockLength;
  const std::uint64_t size = file_.size();
  std::size_t count = static_cast<std::size_t>(block_end - offset);
  std::memcpy(scratch_.data(), bytes, length);
  std::size_t kept = end < size ? file_.read_at(end, scratch_.data() + length, size - end) : 0;
  std::memset(scratch_.data() + length + kept, 0, count - length - kept);
  file_.write_at(offset, scratch_.data(), count);
}

// On a failure the blocks stay held.
void RecordFile::write_held() {
  const std::uint64_t offset = file_.size();
  try {
    file_.write_at(offset, held_.data(), held_.size());
  } catch (const Failure& failure) {
    if (failure.code != kDiskFull || held_.size() <= kBlockLength) throw;
    // Block by block, so that the file ends with the blocks there is room
    // for and what fits of the next, as when each was written when it was due.
    const std::uint64_t end = offset + held_.size();
    for (std::uint64_t start = offset; start < end;) {
      const std::uint64_t next = std::min(end, (start / kBlockLength + 1) * kBlockLength);
      file_.write_at(start, held_.data() + (start - offset),
                     static_cast<std::size_t>(next - start));
      start = next;
    }
  }
  held_.clear();
  set_signal_end(file_.size());
}

void RecordFile::set_signal_end(std::uint64_t file_end) {
  const std::uint8_t* held = held_.empty() ? kNoBytes : held_.data();
  if (signal_end_set_ && file_end == signal_offset_ && held == signal_held_ &&
      held_.size() == signal_held_count_) {
    return;
  }
  file_.set_signal_end(file_end, held, held_.size(), kNoBytes, 0);
  signal_end_set_ = true;
  signal_offset_ = file_end;
  signal_held_ = held;
  signal_held_count_ = held_.size();
}

std::uint64_t RecordFile::offset_of(int record) const {
  if (record == 0) raise(kBadRecordNumber);
  if (record < 0 || record > kMaxRecordNumber) raise(kIllegalFunctionCall);
  std::uint64_t offset = static_cast<std::uint64_t>(record - 1) * buffer_.size();
  if (offset >= kOffsetLimit) raise(kIllegalFunctionCall);
  return offset;
}

}  // namespace dl
