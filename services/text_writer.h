// Writing a text file in whole 128-byte blocks.
//
// Bytes join the block being filled; a full block is due when the next byte
// arrives, so a block is never written twice. finish() appends one 0x1A and
// writes the last block whole, the bytes after the 0x1A being 0x00:
//   nothing written            => 0x1A + 127 x 0x00                  (128 bytes)
//   "ABC" CR LF                => A B C CR LF 0x1A + 122 x 0x00      (128 bytes)
//   exactly 128 bytes          => those 128, 0x1A + 127 x 0x00        (256 bytes)
//
// A due block is written at once unless the file has room for it: then it is
// held with the blocks due before it, and they are written together once
// kMostPending bytes are held, and at finish(). Room is taken from the disk
// ahead (host::BlockFile::make_room) in steps as long as the file so far,
// from kMostPending to kMostRoom bytes; where the disk cannot promise even
// kMostPending, every due block is written at once from then on.
// So a full disk is met at the same byte as when each block was written on
// its own: the write() that makes a block due for which there is no room
// raises 61 "Disk full", and the file holds exactly the whole blocks before
// it. Should a write of held blocks find no room all the same, they are
// written again one by one, so that the file holds whole blocks still.
//
// A block write that fails leaves its blocks pending, so a later finish()
// still writes them; the bytes of the failing write() after that point are
// lost.
//
// After every write() the file is told what finish() would write from its
// first unwritten block on (host::BlockFile::set_signal_end): the blocks held
// in place, the block being filled and the 0x1A, so that a signal that ends
// the process leaves the lines written so far and the 0x1A.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "base/text_value.h"

namespace dl {

namespace host {
class BlockFile;
}

class TextWriter {
 public:
  static constexpr std::size_t kBlockSize = 128;
  static constexpr std::size_t kMostPending = 64 * 1024;
  static constexpr std::size_t kMostRoom = 1024 * 1024;

  // `file` is new and empty.
  explicit TextWriter(host::BlockFile& file);
  // From here until the file is released, a signal leaves it as it is: the
  // blocks held go with the writer.
  ~TextWriter();
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;
  void write(std::string_view bytes);
  // `bytes` and then `ending` as one write: the file a signal leaves holds
  // both or neither.
  void write(std::string_view bytes, std::string_view ending);
  void finish();

 private:
  enum class Room { Asked, Refused };

  void append(std::string_view bytes);
  void end_block();
  bool has_room_for(std::uint64_t block_end);
  void write_pending();
  void set_signal_end();

  host::BlockFile& file_;
  // The due blocks, then the block being filled.
  std::vector<std::uint8_t> pending_;
  std::size_t due_blocks_ = 0;
  std::size_t filled_ = 0;  // bytes of the block being filled
  std::uint64_t blocks_written_ = 0;
  Room room_ = Room::Asked;
  std::uint64_t room_end_ = 0;  // the disk has room for the file up to here
  // The signal end as last set: from this offset, this many bytes held in
  // place at the front of pending_, then this copy.
  std::uint64_t signal_offset_ = 0;
  std::size_t signal_held_ = 0;
  std::array<std::uint8_t, 2 * kBlockSize> signal_last_{};
  std::size_t signal_last_count_ = 0;
};

}  // namespace dl
