#include "audit/listing_lines.h"

#include <algorithm>
#include <cstring>

#include "host/disk/disk.h"

namespace dl {
namespace {

constexpr std::size_t kPiece = 64 * 1024;

}  // namespace

ListingLines::ListingLines(host::BlockFile& file)
    : file_(file),
      room_(static_cast<std::size_t>(std::clamp<std::uint64_t>(file.size() + 1, 1, kPiece))) {
  buffer_.reset(new std::uint8_t[room_]);
}

bool ListingLines::fill() {
  if (ended_) return false;
  std::size_t got = file_.read_at(offset_, buffer_.get(), room_);
  offset_ += got;
  if (got == 0) {
    ended_ = true;
    return false;
  }
  // A read gives fewer bytes only at the file's end: no read is needed to
  // hear that there is nothing more.
  if (got < room_) ended_ = true;
  // The data end at the first 0x1A; what follows is never read.
  const void* mark = std::memchr(buffer_.get(), 0x1A, got);
  if (mark != nullptr) {
    got = static_cast<std::size_t>(static_cast<const std::uint8_t*>(mark) - buffer_.get());
    ended_ = true;
  }
  begin_ = 0;
  end_ = got;
  lf_known_ = false;
  if (++fills_ == 1) first_length_ = got;
  return got > 0;
}

void ListingLines::rewind() {
  line_number_ = 0;
  after_cr_ = false;
  begin_ = 0;
  lf_known_ = false;
  if (fills_ == 1) {
    end_ = first_length_;
    return;
  }
  end_ = 0;
  offset_ = 0;
  ended_ = false;
  fills_ = 0;
}

bool ListingLines::next(std::string& line) {
  line.clear();
  bool any = false;  // a byte of this line, its end included, has been seen
  for (;;) {
    if (begin_ == end_ && !fill()) {
      // A last line without a line end is a line; nothing after a line end is.
      if (!any) return false;
      ++line_number_;
      return true;
    }
    if (after_cr_) {
      after_cr_ = false;
      if (buffer_[begin_] == '\n') {
        ++begin_;
        continue;
      }
    }
    const std::uint8_t* start = buffer_.get() + begin_;
    const std::uint8_t* stop = buffer_.get() + end_;
    // The next LF is looked for once for all the lines that end before it (a
    // listing of CR lines has none), a CR only up to it: two searches of the
    // library's take less than a test of every byte for either.
    if (!lf_known_ || next_lf_ < begin_) {
      const void* lf = std::memchr(start, '\n', end_ - begin_);
      next_lf_ =
          lf == nullptr
              ? end_
              : static_cast<std::size_t>(static_cast<const std::uint8_t*>(lf) - buffer_.get());
      lf_known_ = true;
    }
    const void* cr = std::memchr(start, '\r', next_lf_ - begin_);
    const std::uint8_t* found =
        cr != nullptr ? static_cast<const std::uint8_t*>(cr) : buffer_.get() + next_lf_;
    std::size_t room = kLongestLine - line.size();
    line.append(reinterpret_cast<const char*>(start),
                std::min(static_cast<std::size_t>(found - start), room));
    any = true;
    if (found == stop) {
      begin_ = end_;
      continue;
    }
    after_cr_ = *found == '\r';
    begin_ = static_cast<std::size_t>(found - buffer_.get()) + 1;
    ++line_number_;
    return true;
  }
}

}  // namespace dl
