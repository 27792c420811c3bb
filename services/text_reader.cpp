/*
 * Cuts a stream of bytes into lines of at most 255 characters. read_ended_line_into() holds the
 * line rules and sees its source through peek(), take() and take_ordinary(), so one loop serves
 * files, memory and the keyboard. The file and memory sources hide the 0x1A and what follows it,
 * leaving the loop a plain end of data. take_plain_line() is a shortcut that must agree with that
 * loop on the lines it accepts.
 */
#include "services/text_reader.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <utility>

#include "base/failure.h"
#include "host/disk/disk.h"
#include "services/channels.h"

namespace dl {
namespace {

constexpr std::size_t kMaxLine = 255;
constexpr std::size_t kReadPiece = 64 * 1024;
constexpr std::uint8_t kEndOfText = 0x1A;

}  // namespace

TextValue read_line(ByteSource& source) {
  return read_ended_line(source, LoneLineFeed::InLine).text;
}

EndedLine read_ended_line(ByteSource& source, LoneLineFeed lone) {
  EndedLine ended;
  ended.ending = read_ended_line_into(source, lone, ended.text);
  return ended;
}

LineEnding read_ended_line_into(ByteSource& source, LoneLineFeed lone, TextValue& line) {
  if (source.peek() < 0) raise(kInputPastEnd);
  line.clear();
  // True while the byte last taken is an LF kept in the line; a CR met then is kept as text and
  // turns this off.
  bool after_line_feeds = false;
  for (;;) {
    // Ordinary characters are appended as they come, a run at a time.
    std::string_view run = source.take_ordinary(kMaxLine - line.size());
    if (!run.empty()) {
      line.append(run);
      after_line_feeds = false;
      if (line.size() == kMaxLine) return LineEnding::Full;
    }
    // A source that gives no runs, such as the keyboard, brings its ordinary characters through
    // here one by one.
    int byte = source.peek();
    if (byte < 0) return LineEnding::EndOfData;
    source.take();
    if (byte == '\r' && !after_line_feeds) {
      // The device test must come first: peek() on the keyboard would read one more character
      // after the CR.
      if (!source.is_device() && source.peek() == '\n') {
        source.take();
        return LineEnding::CarriageReturnLineFeed;
      }
      return LineEnding::CarriageReturn;
    }
    if (byte == '\n' && lone == LoneLineFeed::EndsLine) return LineEnding::LineFeed;
    if (byte == 0) {
      after_line_feeds = false;
      continue;
    }
    line.push_back(static_cast<char>(byte));
    after_line_feeds = byte == '\n';
    if (line.size() == kMaxLine) return LineEnding::Full;
  }
}

FileBytes::FileBytes(host::BlockFile& file)
    : file_(file), buffer_(std::make_unique_for_overwrite<std::uint8_t[]>(kReadPiece)) {}

int FileBytes::peek() {
  if (position_ < filled_) return buffer_[position_];
  if (no_more_) return -1;
  filled_ = file_.read_at(next_offset_, buffer_.get(), kReadPiece);
  next_offset_ += filled_;
  position_ = 0;
  if (filled_ == 0) no_more_ = true;
  // The data end at the first 0x1A: what follows it in the piece is never used.
  const void* end_mark = std::memchr(buffer_.get(), kEndOfText, filled_);
  // A mark at the start of the piece leaves filled_ at 0, so the result is -1 although bytes were
  // read.
  if (end_mark != nullptr) {
    filled_ = static_cast<std::size_t>(static_cast<const std::uint8_t*>(end_mark) - buffer_.get());
    no_more_ = true;
  }
  return filled_ == 0 ? -1 : buffer_[0];
}

// The view points into the buffer and holds only until a later peek() refills it. A run also stops
// at the end of the piece, so a short one does not mean that the line ends.
std::string_view FileBytes::take_ordinary(std::size_t limit) {
  if (position_ == filled_ && peek() < 0) return {};
  const auto* start = reinterpret_cast<const char*>(buffer_.get() + position_);
  std::size_t count = std::min(limit, filled_ - position_);
  std::size_t taken = 0;
  while (taken < count && start[taken] != '\r' && start[taken] != '\n' && start[taken] != '\0') {
    ++taken;
  }
  position_ += taken;
  return std::string_view(start, taken);
}

void FileBytes::take() {
  assert(position_ < filled_);
  ++position_;
}

MemoryBytes::MemoryBytes(std::string_view bytes) : data_(bytes) {
  std::size_t end_mark = data_.find(static_cast<char>(kEndOfText));
  // Cutting the view once spares the other methods a test for the mark.
  if (end_mark != std::string_view::npos) data_ = data_.substr(0, end_mark);
}

int MemoryBytes::peek() {
  // The cast keeps byte 255 apart from the -1 that means the end.
  return position_ < data_.size() ? static_cast<unsigned char>(data_[position_]) : -1;
}

void MemoryBytes::take() {
  assert(position_ < data_.size());
  ++position_;
}

std::string_view MemoryBytes::take_ordinary(std::size_t limit) {
  std::size_t start = position_;
  std::size_t stop = std::min(data_.size(), start + limit);
  while (position_ < stop && data_[position_] != '\r' && data_[position_] != '\n' &&
         data_[position_] != '\0') {
    ++position_;
  }
  return data_.substr(start, position_ - start);
}

std::optional<LineEnding> MemoryBytes::take_plain_line(std::string_view& text) {
  const std::size_t start = position_;
  // The window leaves out a CR that follows 255 characters, so it stays for the next line.
  const std::size_t stop = std::min(data_.size(), start + kMaxLine);
  // The first CR, then whether an LF or a NUL comes before it: three wide
  // searches cost less than a look at each byte.
  const char* const from = data_.data() + start;
  const void* carriage_return = std::memchr(from, '\r', stop - start);
  const std::size_t at =
      carriage_return == nullptr
          ? stop
          : static_cast<std::size_t>(static_cast<const char*>(carriage_return) - data_.data());
  // Only the bytes before the CR are searched, so the LF of a CR LF does not turn the line away.
  if (std::memchr(from, '\n', at - start) != nullptr ||
      std::memchr(from, '\0', at - start) != nullptr) {
    return std::nullopt;  // an LF or a NUL: the reader's own rules
  }
  LineEnding ending = LineEnding::EndOfData;
  std::size_t next = at;
  // Tested before the end of data: 255 characters that end the data count as Full, as in
  // read_ended_line_into().
  if (at - start == kMaxLine) {
    ending = LineEnding::Full;
  } else if (at == data_.size()) {
    if (at == start) return std::nullopt;
  } else {
    const bool line_feed = at + 1 < data_.size() && data_[at + 1] == '\n';
    ending = line_feed ? LineEnding::CarriageReturnLineFeed : LineEnding::CarriageReturn;
    // For AB CR LF at offset 0, the CR is at 2 and the next line starts at 4.
    next = at + (line_feed ? 2 : 1);
  }
  text = data_.substr(start, at - start);
  // The position moves only here, so the refusals above take nothing.
  position_ = next;
  return ending;
}

int KeyboardBytes::peek() {
  // The character is held until take(), so repeated peeks read the keyboard once. The mask keeps
  // it from being negative, which would mean the end.
  if (held_ < 0) held_ = keyboard_.read_character() & 0xFF;
  return held_;
}

}  // namespace dl
