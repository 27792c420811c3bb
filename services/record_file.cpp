#include "services/record_file.h"

#include <cassert>
#include <cstring>
#include <new>

#include "base/failure.h"
#include "host/disk/disk.h"

namespace dl {
namespace {

constexpr std::uint64_t kBlockSize = 128;
constexpr std::uint64_t kOffsetLimit = 8388608;

}  // namespace

RecordFile::RecordFile(host::BlockFile& file, int record_length)
    : file_(file),
      buffer_(static_cast<std::size_t>(record_length), '\0'),
      scratch_(static_cast<std::size_t>(record_length) + kBlockSize) {
  assert(record_length >= 1 && record_length <= kMaxRecordLength);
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
  std::uint64_t offset = offset_of(record);
  auto* bytes = reinterpret_cast<std::uint8_t*>(buffer_.data());
  std::size_t got = file_.read_at(offset, bytes, buffer_.size());
  if (got < buffer_.size()) std::memset(bytes + got, 0, buffer_.size() - got);
}

void RecordFile::write_record(int record) {
  const std::uint64_t offset = offset_of(record);
  const std::uint64_t length = buffer_.size();
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(buffer_.data());
  const std::uint64_t end = offset + length;
  const std::uint64_t block_end = (end + kBlockSize - 1) / kBlockSize * kBlockSize;
  const std::uint64_t size = file_.size();
  if (block_end <= size) {
    file_.write_at(offset, bytes, length);
    return;
  }
  // The last block is completed in the same write: what the file already
  // holds after the record is kept, the rest is 0x00.
  std::size_t count = static_cast<std::size_t>(block_end - offset);
  std::memcpy(scratch_.data(), bytes, length);
  std::size_t kept = end < size ? file_.read_at(end, scratch_.data() + length, size - end) : 0;
  std::memset(scratch_.data() + length + kept, 0, count - length - kept);
  file_.write_at(offset, scratch_.data(), count);
}

std::uint64_t RecordFile::offset_of(int record) const {
  if (record == 0) raise(kBadRecordNumber);
  if (record < 0 || record > 32767) raise(kIllegalFunctionCall);
  std::uint64_t offset = static_cast<std::uint64_t>(record - 1) * buffer_.size();
  if (offset >= kOffsetLimit) raise(kIllegalFunctionCall);
  return offset;
}

}  // namespace dl
