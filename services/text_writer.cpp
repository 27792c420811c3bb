#include "services/text_writer.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "host/disk/disk.h"

namespace dl {

TextWriter::TextWriter(host::BlockFile& file) : file_(file) { set_signal_end(); }

void TextWriter::write(const TextValue& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    if (pending_count_ == kBlockSize) write_block();
    std::size_t piece = std::min(kBlockSize - pending_count_, bytes.size() - done);
    std::memcpy(pending_.data() + pending_count_, bytes.data() + done, piece);
    pending_count_ += piece;
    done += piece;
  }
  set_signal_end();
}

void TextWriter::finish() {
  if (pending_count_ == kBlockSize) write_block();
  pending_[pending_count_] = 0x1A;
  std::fill(pending_.begin() + static_cast<long>(pending_count_) + 1, pending_.end(), 0x00);
  pending_count_ = kBlockSize;
  write_block();
}

void TextWriter::write_block() {
  file_.write_at(blocks_written_ * kBlockSize, pending_.data(), kBlockSize);
  ++blocks_written_;
  pending_count_ = 0;
}

// What finish() would write now, from the first block not yet written. A
// signal that comes after a block write but before the next call writes that
// block again as it stood before the write() under way: only the bytes of that
// write() are lost.
void TextWriter::set_signal_end() {
  std::array<std::uint8_t, 2 * kBlockSize> end{};
  std::memcpy(end.data(), pending_.data(), pending_count_);
  end[pending_count_] = 0x1A;
  const std::size_t count = pending_count_ < kBlockSize ? kBlockSize : 2 * kBlockSize;
  file_.set_signal_end(blocks_written_ * kBlockSize, end.data(), count);
}

}  // namespace dl
