#include "audit/listing_text.h"

#include <utility>

namespace dl {
namespace {

std::size_t length_of(LineEnding ending) {
  switch (ending) {
    case LineEnding::CarriageReturnLineFeed: return 2;
    case LineEnding::CarriageReturn:
    case LineEnding::LineFeed: return 1;
    case LineEnding::Full:
    case LineEnding::EndOfData: return 0;
  }
  return 0;
}

}  // namespace

ListingText read_listing_text(std::string bytes, LoneLineFeed lone) {
  ListingText listing;
  listing.bytes = std::move(bytes);
  MemoryBytes source(listing.bytes);
  listing.data_end = source.data_end();
  // As the audit reads: the header when there are data, then every line up
  // to the end of the data.
  while (source.peek() >= 0) {
    ListingLine line;
    line.start = source.position();
    EndedLine read = read_ended_line(source, lone);
    if (has_lone_line_feed(read)) listing.line_ends = ListingLineEnds::LoneLineFeed;
    line.end = source.position();
    line.text = std::move(read.text);
    line.ending = read.ending;
    line.text_end = line.end - length_of(line.ending);
    listing.lines.push_back(std::move(line));
  }
  return listing;
}

}  // namespace dl
