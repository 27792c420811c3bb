#include "audit/listing_text.h"

#include <optional>
#include <string_view>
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
  // Room for every line at once: a listing of thousands of lines is not
  // held twice while its table grows. A line ends in a CR or an LF, or at
  // the end of the data.
  std::size_t ends = 1;
  const std::string_view data = std::string_view(listing.bytes).substr(0, listing.data_end);
  for (char end : {'\r', '\n'}) {
    for (std::size_t at = data.find(end); at != std::string_view::npos;
         at = data.find(end, at + 1)) {
      ++ends;
    }
  }
  listing.lines.reserve(ends);
  // As the audit reads: the header when there are data, then every line up
  // to the end of the data.
  TextValue read;
  std::string_view plain;
  while (source.peek() >= 0) {
    ListingLine line;
    line.start = source.position();
    // Most lines read as their bytes, and need no copy to tell so.
    const std::optional<LineEnding> plain_ending = source.take_plain_line(plain);
    line.ending = plain_ending ? *plain_ending : read_ended_line_into(source, lone, read);
    line.end = source.position();
    line.text_end = line.end - length_of(line.ending);
    line.as_bytes = true;
    if (!plain_ending) {
      if (has_lone_line_feed(line.ending, read)) listing.line_ends = ListingLineEnds::LoneLineFeed;
      line.as_bytes =
          std::string_view(listing.bytes).substr(line.start, line.text_end - line.start) == read;
      if (!line.as_bytes) listing.read_as[listing.lines.size()] = read;
    }
    listing.lines.push_back(line);
  }
  return listing;
}

TextValue line_text(const ListingText& listing, const ListingLine& line) {
  TextValue text;
  line_text_into(listing, line, text);
  return text;
}

void line_text_into(const ListingText& listing, const ListingLine& line, TextValue& text) {
  if (line.as_bytes) {
    text.assign(listing.bytes, line.start, line.text_end - line.start);
    return;
  }
  auto found = listing.read_as.find(static_cast<std::size_t>(&line - listing.lines.data()));
  if (found == listing.read_as.end()) {
    text.clear();
  } else {
    text = found->second;
  }
}

}  // namespace dl
