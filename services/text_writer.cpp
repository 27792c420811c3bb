#include "services/text_writer.h"

#include <algorithm>
#include <cstring>

#include "host/disk.h"

namespace dl {

void TextWriter::write(const TextValue& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    if (pending_count_ == kBlockSize) write_block();
    std::size_t piece = std::min(kBlockSize - pending_count_, bytes.size() - done);
    std::memcpy(pending_.data() + pending_count_, bytes.data() + done, piece);
    pending_count_ += piece;
    done += piece;
  }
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

}  // namespace dl
