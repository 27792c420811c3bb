// Fixed-length records on a file kept in whole 128-byte blocks, seen through
// the declared fields of one record buffer.
//
// Record n (from 1) of length L occupies the bytes (n - 1) * L to n * L - 1,
// with nothing between records. Bytes beyond the file's end read as 0x00. A
// write that reaches into a block the file does not hold whole completes that
// block, keeping the bytes the file has and adding 0x00, so the file's length
// stays a multiple of 128 (bytes a write skips over, far beyond the end, read
// as 0x00):
//   L = 13, records 1-10 written into a new file => 256 bytes: 130 + 126 x 0x00
//   L = 13, record 1 of an empty file read        => 13 x 0x00
//   record 0 => code 63    record < 0 or > 32767, or (n - 1) * L >= 8388608 => code 5
//
// Every write goes to the file at once, and raises what the file raises,
// unless the caller holds appends (Appends::Held): then the blocks that writes
// add past the file's end are held, up to kMostHeld bytes, and written
// together when a write would hold more and by finish(); reads and writes see
// them as the file's. A failure to write them (a full disk) is then raised by
// a later write_record() or by finish(), which the caller calls before
// anything else may fail or read the file. Should a write of held blocks find
// the disk full, they are written again one by one, so that the file ends
// with the blocks there was room for and what fitted of the next. Meanwhile
// the file is told to end with the held blocks should a signal end the
// process (host::BlockFile::set_signal_end), as if each had been written.
// (Room taken ahead, as the report's writer takes it, would keep every
// failure at its write, but costs a first run's work file more than all its
// writes.)
#pragma once

#include <cassert>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/text_value.h"
#include "host/disk/file_mapping.h"

namespace dl {

namespace host {
class BlockFile;
}  // namespace host

class RecordFile {
 public:
  static constexpr int kMaxRecordLength = 32767;

  // 1 <= record_length <= kMaxRecordLength. The buffer starts as 0x00 bytes.
  RecordFile(host::BlockFile& file, int record_length);
  // The blocks still held go with it.
  ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  // Fields one after another from the first byte, replacing any declared
  // before. In the order given: a negative width => 5, widths beyond the
  // record length => 50; a failing declaration changes nothing.
  void declare_fields(const std::vector<int>& widths);
  int field_count() const { return static_cast<int>(fields_.size()); }
  // The field's bytes in the buffer now, exactly its width, 0x00 included.
  TextValue field(int index) const;
  // The same bytes seen in place, without a copy. The buffer never moves, so
  // the view lasts as long as the record file and follows every record read
  // and every assignment into the field.
  std::string_view field_bytes(int index) const;
  // Cut to the width, or followed by blanks up to it:
  //   "ABCDEFGHIJK" into 12 => "ABCDEFGHIJK "    "" into 1 => " "
  //   14 characters into 12 => the first 12
  void assign_field(int index, const TextValue& source);

  void read_record(int record);
  void write_record(int record);
  // The same for a record's bytes given, not the buffer's; the buffer is left
  // as it is.
  void write_record_from(int record, const std::uint8_t* bytes);

  // Straight from and into where the file is mapped, for a caller that knows
  // the record length as a constant (`length`, which must be it): record
  // `record`'s bytes copied into `into`, or written from `bytes`, the buffer
  // left as it is. False when the mapping does not show the record whole (a
  // write: the record's block), or failed under the copy; the caller then
  // reads or writes the record by the calls above, which report what went
  // wrong.
  bool read_mapped(int record, std::uint8_t* into, std::size_t length) {
    assert(length == buffer_.size());
    if (mapping_ == nullptr || record < 1 || record > kMaxRecordNumber) return false;
    const std::uint64_t offset = static_cast<std::uint64_t>(record - 1) * length;
    return offset < kOffsetLimit && mapping_->read(offset, into, length);
  }
  bool write_mapped(int record, const std::uint8_t* bytes, std::size_t length) {
    assert(length == buffer_.size());
    if (mapping_ == nullptr || record < 1 || record > kMaxRecordNumber) return false;
    const std::uint64_t offset = static_cast<std::uint64_t>(record - 1) * length;
    const std::uint64_t block_end =
        (offset + length + kBlockLength - 1) / kBlockLength * kBlockLength;
    return offset < kOffsetLimit && block_end <= mapping_->length() &&
           mapping_->write(offset, bytes, length);
  }
  // Writes the blocks held; a failure raises here, and they stay held.
  void finish();

  enum class Appends { WrittenAtOnce, Held };
  void set_appends(Appends appends) { appends_ = appends; }

  static constexpr std::size_t kMostHeld = 64 * 1024;
  static constexpr std::uint64_t kBlockLength = 128;
  static constexpr int kMaxRecordNumber = 32767;
  static constexpr std::uint64_t kOffsetLimit = 8388608;  // records start before it

 private:
  struct Field {
    int offset;
    int width;
  };
  std::uint64_t offset_of(int record) const;
  // Holds the record at `offset`, which ends in the block ending at
  // `block_end` past the file's end, `file_end`; false when that would hold
  // more than kMostHeld bytes.
  bool hold(std::uint64_t offset, std::uint64_t block_end, std::uint64_t file_end,
            const std::uint8_t* bytes);
  void write_directly(std::uint64_t offset, const std::uint8_t* bytes);
  void write_held();
  // The file is to end at `file_end` with the blocks held.
  void set_signal_end(std::uint64_t file_end);

  host::BlockFile& file_;
  // Where the file is mapped, records are copied in and out of it there; a
  // copy that it refuses goes through file_ (file_mapping.h).
  host::FileMapping* mapping_;
  std::string buffer_;
  std::vector<std::uint8_t> scratch_;  // a record and the rest of its last block
  std::vector<Field> fields_;
  Appends appends_ = Appends::WrittenAtOnce;
  // The blocks after the file's end, as the file is to have them.
  std::vector<std::uint8_t> held_;
  bool signal_end_set_ = false;
  // The end last given to the file, which a record added to a block already
  // held leaves as it is.
  std::uint64_t signal_offset_ = 0;
  const std::uint8_t* signal_held_ = nullptr;
  std::size_t signal_held_count_ = 0;
};

}  // namespace dl
