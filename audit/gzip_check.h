// The check values of a gzip file, which the library's gzip filter unpacks
// without testing: each member's CRC-32 and length, tested with zlib over the
// file as it lies on the disk (a .GZ, the gzip of a .TGZ).
//
// Members follow each other as gzip writes them; bytes after the last member
// that do not start another are not the stream's, as the library takes them
// too. A stream cut short is the library's to find, and passes here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dl {

namespace host {
class BlockFile;
}

enum class GzipVerdict {
  Right,
  Wrong,       // a check value or the deflate data is wrong: reason
  OverBudget,  // more than the budget of bytes unpacked, not tested to the end
};

struct GzipCheck {
  GzipVerdict verdict = GzipVerdict::Right;
  std::string reason{};  // zlib's words, and which member
};

// Reads `file` (of `size` bytes) from its start in pieces of `input`'s size,
// unpacking into `output`; raises what the disk raises and 7 when zlib has no
// memory.
GzipCheck check_gzip(host::BlockFile& file, std::uint64_t size, std::uint64_t unpacked_budget,
                     std::vector<std::uint8_t>& input, std::vector<std::uint8_t>& output);

}  // namespace dl
