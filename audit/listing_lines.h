// The lines of an area's listing (--areas), read as bytes from a host file:
// a line ends at CR LF, at a lone LF or at a lone CR, so a listing that came
// from DOS, from Linux or from an old Mac reads the same; the data end at the
// first 0x1A or the file's end. A line of any length is read, in memory that
// does not grow with it: bytes past the first kLongestLine of a line are
// passed over.
//   "A\r\nB\r\n"  "A\nB\n"  "A\rB\r"  "A\nB"  "A\r\nB\x1aC"  => "A", "B"
//   "\n\n"        => "", ""          "A\r\r\nB" => "A", "", "B"
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace dl {

namespace host {
class BlockFile;
}

class ListingLines {
 public:
  static constexpr std::size_t kLongestLine = 64 * 1024;

  // Reads `file` from its start; the file stays the caller's.
  explicit ListingLines(host::BlockFile& file);

  // The next line, without its line end, into `line`; false when the data
  // have ended. Raises what the file's reads raise.
  bool next(std::string& line);
  // The line last given, counted from 1.
  int line_number() const { return line_number_; }
  // Reads the listing again from its start: from memory when its first
  // piece is still there (a listing read for its form, then for its lines).
  void rewind();

 private:
  // Refills the buffer; false when the data have ended.
  bool fill();

  host::BlockFile& file_;
  // A piece of the file; no larger than the file was when opened, so that
  // the many small listings of a board cost no more than their bytes.
  std::unique_ptr<std::uint8_t[]> buffer_;
  std::size_t room_ = 0;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  std::uint64_t offset_ = 0;
  bool ended_ = false;     // the file's end or a 0x1A was met
  bool after_cr_ = false;  // the last line ended with a CR: an LF now is its end
  int line_number_ = 0;
  // Where the next LF of the piece is, or end_ when it holds none more.
  std::size_t next_lf_ = 0;
  bool lf_known_ = false;
  int fills_ = 0;                 // the pieces read so far
  std::size_t first_length_ = 0;  // the data of the first piece
};

}  // namespace dl
