// The forms an area's listing takes (--areas), and what each line of one is.
//
// In every form an entry starts at a line whose first byte is not a blank, a
// tab, "-", "=", ";", "*" or "|", and that is not "." alone or ". " and more;
// "~" alone ends the listing. Other lines are comments, or a description
// continued. In every form but `descript`, a first byte above 127 makes a
// comment (a box-drawing header). The entry's name is the text between its
// first two quotes when the line starts with one, else the text up to a
// blank, a tab or a 0x04.
//
//   plain     every entry line is an entry: NAME and a description
//               "MODEM.DOC  [0] terminal notes"          => MODEM.DOC
//               "\tcontinued"  " continued"              => a comment
//   pcb       only lines in PCBoard's columns are entries: the name in
//             columns 1-12, a blank, the size (commas allowed, or rounded as
//             27K) right-aligned to end at column 21 or 22, two blanks, a date
//             NN-NN-NN or NN-NN-NNN, the description from column 34
//               "PKZ204G.EXE    202574  07-23-102 PKZip"  => PKZ204G.EXE, 202574 bytes
//               "ARJ.EXE           27K  03-01-93  ARJ"    => ARJ.EXE, no size
//               "                            | continued" => a comment
//   bytes     only lines NAME  MM/DD/YYYY HH:MM AM|PM  N Bytes are entries
//               "setup.exe  12/15/2010 06:34 PM  11,258 Bytes" => setup.exe, 11258 bytes
//   descript  4DOS's DESCRIPT.ION: NAME or "LONG NAME", a description ended by
//             a 0x04 (what follows is the program's own); a first byte above
//             127 is a name
//               "\"My Doc.txt\" notes\x04\xc2" => My Doc.txt
//   auto      descript for a listing named DESCRIPT.ION in any case; else
//             bytes or pcb, whichever one of the first 20 entry lines is laid
//             out in first; else plain
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dl {

enum class ListingFormat { Auto, Plain, Pcb, Bytes, Descript };

// "auto", "plain", "pcb", "bytes", "descript", in any case.
std::optional<ListingFormat> listing_format_named(std::string_view name);
const char* listing_format_name(ListingFormat format);

enum class LineRole {
  Comment,  // a comment, a blank line, a description continued
  Entry,
  End,  // "~" alone: nothing after it is read
};

struct LineReading {
  LineRole role = LineRole::Comment;
  std::string name{};                   // Entry
  std::optional<std::uint64_t> size{};  // Entry, pcb and bytes: the byte size the line gives
};

// What `line` (without its line end) is in a listing of `format`, which is
// not Auto.
LineReading read_listing_line(std::string_view line, ListingFormat format);

// Decides an Auto listing's form, from its name and its lines as they come.
class FormatGuess {
 public:
  static constexpr int kLinesLooked = 20;

  // `listing_name`: the file name of the listing, without its directory.
  explicit FormatGuess(std::string_view listing_name);
  // Whether the form is still to be decided.
  bool see_more() const { return !decided_; }
  // Takes the next line; false once the form is decided.
  bool see(std::string_view line);
  // The form decided, or what the lines seen so far make of it.
  ListingFormat format() const;

 private:
  std::optional<ListingFormat> decided_;
  int entry_lines_ = 0;
};

}  // namespace dl
