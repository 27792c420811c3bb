/*
 * Checks where each line of a listing starts and ends in its bytes, where the data stops, and
 * which line ends are reported. Every case is read whole by read_listing_text(), then spans_of()
 * pairs the text of each line with its offsets for comparison.
 */
#include "audit/listing_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dl {
namespace {

struct Span {
  std::string text;
  // Offsets from the start of the bytes: text_end is just past the text, end just past the line
  // end. They are equal where no line end follows.
  std::size_t start, text_end, end;
  bool operator==(const Span&) const = default;
};

std::vector<Span> spans_of(const ListingText& listing) {
  std::vector<Span> spans;
  for (const ListingLine& line : listing.lines) {
    spans.push_back({line_text(listing, line), line.start, line.text_end, line.end});
  }
  return spans;
}

TEST(ListingText, LinesAndWhereTheyStand) {
  struct Case {
    const char* name;
    std::string bytes;
    LoneLineFeed lone;
    std::vector<Span> lines;
    std::size_t data_end;
    ListingLineEnds ends;
  };
  using enum ListingLineEnds;
  // 300 bytes exceed the 255 a line holds: the first part is 3 to 258, the other 45 bytes are 258
  // to 303, and CR LF brings the end to 305.
  const std::string a300(300, 'A');
  const Case cases[] = {
      {"CR LF and a tail",
       "H\r\nA.TXT\r\n\x1a\x1a\n",
       LoneLineFeed::InLine,
       {{"H", 0, 1, 3}, {"A.TXT", 3, 8, 10}},
       10,
       CarriageReturn},
      {"lone LFs in the line",
       "H\nA.TXT\n",
       LoneLineFeed::InLine,
       {{"H\nA.TXT\n", 0, 8, 8}},
       8,
       LoneLineFeed},
      {"lone LFs end lines",
       "H\nA.TXT\n",
       LoneLineFeed::EndsLine,
       {{"H", 0, 1, 2}, {"A.TXT", 2, 7, 8}},
       8,
       LoneLineFeed},
      {"CR alone, last line unended",
       "H\rA\rB",
       LoneLineFeed::InLine,
       {{"H", 0, 1, 2}, {"A", 2, 3, 4}, {"B", 4, 5, 5}},
       5,
       CarriageReturn},
      {"a long line in two",
       "H\r\n" + a300 + "\r\n",
       LoneLineFeed::InLine,
       {{"H", 0, 1, 3}, {a300.substr(0, 255), 3, 258, 258}, {a300.substr(255), 258, 303, 305}},
       305,
       CarriageReturn},
      {"NULs are bytes of their line",
       std::string("H\r\nA\0B\r\n", 8),
       LoneLineFeed::InLine,
       {{"H", 0, 1, 3}, {"AB", 3, 6, 8}},
       8,
       CarriageReturn},
      {"no data", "\x1aH\r\n", LoneLineFeed::InLine, {}, 0, CarriageReturn},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ListingText listing = read_listing_text(c.bytes, c.lone);
    // Text can be shorter than its span: A, NUL, B covers 3 to 6 but reads as "AB".
    EXPECT_EQ(spans_of(listing), c.lines);
    EXPECT_EQ(listing.data_end, c.data_end);
    EXPECT_EQ(listing.line_ends, c.ends);
    EXPECT_EQ(listing.bytes, c.bytes);
  }
}

}  // namespace
}  // namespace dl
