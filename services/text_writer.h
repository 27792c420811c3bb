// Writing a text file in whole 128-byte blocks.
//
// Bytes join the pending block; a full block is written when the next byte
// arrives, so a block is never written twice. finish() appends one 0x1A and
// writes the last block whole, the bytes after the 0x1A being 0x00:
//   nothing written            => 0x1A + 127 x 0x00                  (128 bytes)
//   "ABC" CR LF                => A B C CR LF 0x1A + 122 x 0x00      (128 bytes)
//   exactly 128 bytes          => those 128, 0x1A + 127 x 0x00        (256 bytes)
// A block write that fails leaves its block pending, so a later finish() still
// writes it; the bytes of the failing write() after that point are lost.
//
// After every write() the file is told what finish() would write from its
// first unwritten block on (host::BlockFile::set_signal_end), so that a signal
// that ends the process leaves the lines written so far and the 0x1A.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "base/text_value.h"

namespace dl {

namespace host {
class BlockFile;
}

class TextWriter {
 public:
  static constexpr std::size_t kBlockSize = 128;

  // `file` is new and empty.
  explicit TextWriter(host::BlockFile& file);
  void write(const TextValue& bytes);
  void finish();

 private:
  void write_block();
  void set_signal_end();

  host::BlockFile& file_;
  std::array<std::uint8_t, kBlockSize> pending_{};
  std::size_t pending_count_ = 0;
  std::uint64_t blocks_written_ = 0;
};

}  // namespace dl
