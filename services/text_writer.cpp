#include "services/text_writer.h"

#include <algorithm>
#include <cstring>

#include "base/failure.h"
#include "host/disk/disk.h"

namespace dl {

TextWriter::TextWriter(host::BlockFile& file) : file_(file), pending_(kMostPending) {
  set_signal_end();
}

TextWriter::~TextWriter() {
  try {
    file_.set_signal_end(file_.size(), nullptr, 0, signal_last_.data(), 0);
  } catch (const Failure&) {
  }
}

void TextWriter::write(std::string_view bytes) {
  append(bytes);
  set_signal_end();
}

void TextWriter::write(std::string_view bytes, std::string_view ending) {
  append(bytes);
  append(ending);
  set_signal_end();
}

void TextWriter::append(std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    if (filled_ == kBlockSize) end_block();
    std::uint8_t* block = pending_.data() + due_blocks_ * kBlockSize;
    std::size_t piece = std::min(kBlockSize - filled_, bytes.size() - done);
    std::memcpy(block + filled_, bytes.data() + done, piece);
    filled_ += piece;
    done += piece;
  }
}

void TextWriter::finish() {
  if (filled_ == kBlockSize) end_block();
  std::uint8_t* block = pending_.data() + due_blocks_ * kBlockSize;
  block[filled_] = 0x1A;
  std::fill(block + filled_ + 1, block + kBlockSize, 0x00);
  filled_ = kBlockSize;
  write_pending();
}

// The block being filled is full and another byte arrives: the block is due.
void TextWriter::end_block() {
  const std::uint64_t block_end = (blocks_written_ + due_blocks_ + 1) * kBlockSize;
  if (!has_room_for(block_end) || (due_blocks_ + 1) * kBlockSize == kMostPending) {
    write_pending();
    return;
  }
  ++due_blocks_;
  filled_ = 0;
}

bool TextWriter::has_room_for(std::uint64_t block_end) {
  if (block_end <= room_end_) return true;
  if (room_ == Room::Refused) return false;
  const std::uint64_t block_start = block_end - kBlockSize;
  // A long report takes room in longer steps, as long as the file so far, up
  // to kMostRoom; where a longer step finds no room, kMostPending is asked
  // before the room is refused.
  std::uint64_t step = std::clamp<std::uint64_t>(block_start, kMostPending, kMostRoom);
  step -= step % kMostPending;
  bool made = file_.make_room(block_start, step);
  if (!made && step > kMostPending) {
    step = kMostPending;
    made = file_.make_room(block_start, step);
  }
  if (!made) {
    room_ = Room::Refused;
    return false;
  }
  room_end_ = block_start + step;
  return true;
}

// Writes the due blocks and the full block being filled; on a failure they
// all stay pending.
void TextWriter::write_pending() {
  const std::uint64_t offset = blocks_written_ * kBlockSize;
  const std::size_t blocks = due_blocks_ + 1;
  try {
    file_.write_at(offset, pending_.data(), blocks * kBlockSize);
  } catch (const Failure& failure) {
    if (failure.code != kDiskFull || blocks == 1) throw;
    // Block by block, so that the file ends with the last whole block there
    // is room for, as when each was written when it was due.
    for (std::size_t block = 0; block < blocks; ++block) {
      file_.write_at(offset + block * kBlockSize, pending_.data() + block * kBlockSize, kBlockSize);
    }
  }
  blocks_written_ += blocks;
  due_blocks_ = 0;
  filled_ = 0;
  // The bytes the signal end holds in place are in the file now, where it
  // would write them, and the next bytes go where they are: it ends the file
  // with the rest of its image, as it stood before the write() under way.
  if (signal_held_ > 0) {
    signal_offset_ += signal_held_;
    signal_held_ = 0;
    file_.set_signal_end(signal_offset_, nullptr, 0, signal_last_.data(), signal_last_count_);
  }
}

// What finish() would write now, from the first block not yet written. A
// signal that comes after a block write but before the next call ends the
// file as it stood before the write() under way: only the bytes of that
// write() are lost.
void TextWriter::set_signal_end() {
  signal_offset_ = blocks_written_ * kBlockSize;
  signal_held_ = due_blocks_ * kBlockSize;
  signal_last_.fill(0x00);
  std::memcpy(signal_last_.data(), pending_.data() + signal_held_, filled_);
  signal_last_[filled_] = 0x1A;
  signal_last_count_ = filled_ < kBlockSize ? kBlockSize : 2 * kBlockSize;
  file_.set_signal_end(signal_offset_, pending_.data(), signal_held_, signal_last_.data(),
                       signal_last_count_);
}

}  // namespace dl
