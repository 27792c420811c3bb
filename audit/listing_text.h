// A listing file's bytes as the audit reads them (listing_reader.h), line by
// line, each line with the place it holds among the bytes: what the fix plan
// changes. Lines are numbered as findings number them, the header being line
// 1 (lines[0]); a file without data has no lines.
//   "H\r\nA.TXT\r\n\x1a" + filler  => "H" [0,3), "A.TXT" [3,10); data end 10
//   "H\nA.TXT\n", lone LF in line   => "H\nA.TXT\n" [0,8)
//   "H\nA.TXT\n", lone LF ends line => "H" [0,2), "A.TXT" [2,8)
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "audit/listing_reader.h"
#include "base/text_value.h"
#include "services/text_reader.h"

namespace dl {

struct ListingLine {
  std::size_t start = 0;     // its first byte
  std::size_t text_end = 0;  // after its characters (NULs among them), before its end
  std::size_t end = 0;       // after its end (CR, CR LF, LF or none): the next line's start
  bool as_bytes = true;      // read as its bytes [start, text_end); else see read_as
  LineEnding ending = LineEnding::EndOfData;
};

struct ListingText {
  std::string bytes{};       // the whole file
  std::size_t data_end = 0;  // its first 0x1A, or its end
  std::vector<ListingLine> lines{};
  // By line, from 0: the text of a line that is not read as its bytes (a NUL
  // passed over), so that a listing is not held twice.
  std::map<std::size_t, TextValue> read_as{};
  ListingLineEnds line_ends = ListingLineEnds::CarriageReturn;
};

// The file's lines, a lone LF read as `lone` says.
ListingText read_listing_text(std::string bytes, LoneLineFeed lone);

// The text of `line`, one of `listing.lines`, as the audit reads it.
TextValue line_text(const ListingText& listing, const ListingLine& line);
// The same into `text`, whose room is used again: for a pass over every line.
void line_text_into(const ListingText& listing, const ListingLine& line, TextValue& text);

}  // namespace dl
