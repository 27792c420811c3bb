// Reading text line by line, from a text file or from the keyboard device.
//
// A text file's data end at its physical end or at its first 0x1A, whichever
// comes first; nothing after a 0x1A is ever used. A line ends with CR; on a
// disk file an LF directly after that CR belongs to the line end. NUL bytes are
// dropped wherever they stand and do not count. A line holds at most 255
// characters. Lines of a disk file, byte by byte:
//   A CR B CR LF          => "A", "B"
//   A LF B CR LF          => "A\nB"          (an LF alone stays in the line)
//   A LF CR B CR LF       => "A\n\rB"        (a CR right after LFs is a character)
//   A LF LF CR CR         => "A\n\n\r"       (the run of LFs may be long)
//   A LF <end>            => "A\n"
//   A LF NUL CR           => "A\n"           (a NUL ends the run of LFs, then vanishes)
//   300 x A CR LF         => 255 x A, 45 x A
//   255 x A CR LF         => 255 x A, ""     (the CR is left for the next line)
//   A NUL B CR LF         => "AB"
//   NUL NUL NUL           => ""              (the data do not end before it)
//   A CR B                => "A", "B"
//   A CR <end>            => "A"
//   A CR NUL LF           => "A", "\n"       (only an LF right after the CR is taken)
//   A CR LF 0x1A B CR     => "A", then the end
//   <empty>  or  0x1A ... => code 62 "Input past end" on the first line
// The keyboard device gives its characters until CR and never ends; nothing
// after its CR is looked at, and 0x1A is an ordinary character there.
//
// A listing that came by way of Linux (--unix-lines) is read with a lone LF as
// one more line end; what ended each line is told, so that a reader can say
// whether the file had lone LFs:
//   A LF B CR LF          => "A" (LF), "B" (CR LF)
//   A CR LF LF B          => "A" (CR LF), "" (LF), "B" (end of data)
//   A CR NUL LF           => "A" (CR), "" (LF)
//   A LF CR B             => "A" (LF), "" (CR), "B" (end of data)
//   255 x A LF            => 255 x A (full), "" (LF)
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "base/text_value.h"

namespace dl {

namespace host {
class BlockFile;
}

class KeyboardSource;

// The bytes a line is read from.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // The next byte (0-255) without taking it, or -1 at the end of the data.
  virtual int peek() = 0;
  // Takes the byte that peek() gave.
  virtual void take() = 0;
  // Devices end a line at CR without looking at the byte after it.
  virtual bool is_device() const = 0;
  // Takes at once the next bytes, up to `limit`, that are none of CR, LF and
  // NUL: a line's ordinary characters, which need no look at each one. None
  // at the end of the data, before one of those three, or from a source that
  // cannot look ahead.
  virtual std::string_view take_ordinary(std::size_t /*limit*/) { return {}; }
};

// One line, by the rules above. Raises 62 when the data are at their end
// before the first byte.
TextValue read_line(ByteSource& source);

// How a lone LF is read: one that is not the LF right after a line's CR.
enum class LoneLineFeed {
  InLine,    // a character of the line, as the listing rules say
  EndsLine,  // a line end too, as CR and CR LF are (--unix-lines)
};

// What ended a line.
enum class LineEnding {
  CarriageReturn,          // CR, with nothing taken after it
  CarriageReturnLineFeed,  // CR and the LF after it
  LineFeed,                // a lone LF, read as LoneLineFeed::EndsLine
  Full,                    // the 255th character; nothing after it taken
  EndOfData,               // the physical end or a 0x1A
};

struct EndedLine {
  TextValue text;
  LineEnding ending = LineEnding::EndOfData;
};

// One line and what ended it. With LoneLineFeed::InLine the line is the one
// read_line() gives.
EndedLine read_ended_line(ByteSource& source, LoneLineFeed lone);
// The same into `line`, whose room serves line after line; what ended it.
// After a failure `line` holds no line.
LineEnding read_ended_line_into(ByteSource& source, LoneLineFeed lone, TextValue& line);

// A disk file read from its first byte, in buffered pieces.
class FileBytes : public ByteSource {
 public:
  explicit FileBytes(host::BlockFile& file);
  int peek() override;
  void take() override;
  bool is_device() const override { return false; }
  std::string_view take_ordinary(std::size_t limit) override;

 private:
  host::BlockFile& file_;
  // Left as the allocator gives it: only the bytes read are ever looked at,
  // and a run opens a hundred listings.
  std::unique_ptr<std::uint8_t[]> buffer_;
  std::size_t position_ = 0;
  std::size_t filled_ = 0;
  std::uint64_t next_offset_ = 0;
  bool no_more_ = false;  // the physical end or a 0x1A has been met
};

// Bytes held in memory, read up to their first 0x1A as a disk file's are;
// position() tells how far.
class MemoryBytes : public ByteSource {
 public:
  explicit MemoryBytes(std::string_view bytes);
  int peek() override;
  void take() override;
  bool is_device() const override { return false; }
  std::string_view take_ordinary(std::size_t limit) override;
  // Takes at once the next line when it holds neither LF nor NUL, the lines
  // that read_ended_line() reads as the bytes they stand in: `text` is then
  // those bytes, and the result what ended the line. None, taking nothing,
  // for any other line (and at the end of the data), which read_ended_line()
  // reads.
  std::optional<LineEnding> take_plain_line(std::string_view& text);
  // The offset of the next byte to be read.
  std::size_t position() const { return position_; }
  // Where the data end: the first 0x1A, or the end of the bytes.
  std::size_t data_end() const { return data_.size(); }

 private:
  std::string_view data_;
  std::size_t position_ = 0;
};

class KeyboardBytes : public ByteSource {
 public:
  explicit KeyboardBytes(KeyboardSource& keyboard) : keyboard_(keyboard) {}
  int peek() override;
  void take() override { held_ = -1; }
  bool is_device() const override { return true; }

 private:
  KeyboardSource& keyboard_;
  int held_ = -1;
};

}  // namespace dl
