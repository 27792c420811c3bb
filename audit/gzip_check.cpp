#include "audit/gzip_check.h"

#include <zlib.h>

#include <cstring>

#include "base/failure.h"
#include "host/disk/disk.h"

namespace dl {
namespace {

// zlib's stream, ended on every way out.
struct Inflater {
  z_stream stream{};
  Inflater() {
    // 16 + the largest window: a gzip member, its header and trailer checked.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) raise(kOutOfMemory);
  }
  ~Inflater() { inflateEnd(&stream); }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;
};

}  // namespace

GzipCheck check_gzip(host::BlockFile& file, std::uint64_t size, std::uint64_t unpacked_budget,
                     std::vector<std::uint8_t>& input, std::vector<std::uint8_t>& output) {
  Inflater inflater;
  z_stream& stream = inflater.stream;
  std::uint64_t offset = 0;    // of the file, read so far
  std::uint64_t unpacked = 0;  // by every member so far
  int member = 1;
  stream.avail_in = 0;

  // Moves what is left of the piece to its start and reads after it; false at
  // the file's end.
  auto refill = [&]() -> bool {
    if (offset >= size) return false;
    std::memmove(input.data(), stream.next_in, stream.avail_in);
    const std::size_t room = input.size() - stream.avail_in;
    const std::size_t got = file.read_at(offset, input.data() + stream.avail_in, room);
    if (got == 0) return false;
    offset += got;
    stream.next_in = input.data();
    stream.avail_in += static_cast<uInt>(got);
    return true;
  };
  stream.next_in = input.data();

  for (;;) {
    if (stream.avail_in == 0 && !refill()) return {};
    stream.next_out = output.data();
    stream.avail_out = static_cast<uInt>(output.size());
    const int result = inflate(&stream, Z_NO_FLUSH);
    unpacked += output.size() - stream.avail_out;
    if (unpacked > unpacked_budget) return {GzipVerdict::OverBudget, ""};
    if (result == Z_MEM_ERROR) raise(kOutOfMemory);
    if (result == Z_DATA_ERROR || result == Z_NEED_DICT) {
      return {GzipVerdict::Wrong, "gzip member " + std::to_string(member) + ": " +
                                      (stream.msg != nullptr ? stream.msg : "bad data")};
    }
    if (result == Z_BUF_ERROR && stream.avail_in == 0 && !refill()) return {};
    if (result != Z_STREAM_END) continue;

    // Another member follows only where its first two bytes stand.
    if (stream.avail_in < 2) refill();
    if (stream.avail_in < 2 || stream.next_in[0] != 0x1f || stream.next_in[1] != 0x8b) return {};
    if (inflateReset(&stream) != Z_OK) raise(kOutOfMemory);
    ++member;
  }
}

}  // namespace dl
