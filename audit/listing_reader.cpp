#include "audit/listing_reader.h"

#include "audit/listing_key.h"
#include "base/failure.h"
#include "services/channels.h"

namespace dl {

bool has_lone_line_feed(const EndedLine& line) {
  return has_lone_line_feed(line.ending, line.text);
}

bool has_lone_line_feed(LineEnding ending, std::string_view text) {
  return ending == LineEnding::LineFeed || text.find('\n') != std::string_view::npos;
}

ListingLineEnds read_listing_keys(Channels& channels, int channel, LoneLineFeed lone,
                                  const ListingKeyHandler& on_key) {
  ListingLineEnds ends = ListingLineEnds::CarriageReturn;
  // The first line is a header. A listing file without any data is a listing
  // without lines, not a reason to stop the audit.
  at(1180, [&] {
    bool empty_file =
        channels.target(channel) == ChannelTarget::DiskFile && channels.end_of_input(channel);
    if (empty_file) return;
    if (has_lone_line_feed(channels.read_ended_line(channel, lone))) {
      ends = ListingLineEnds::LoneLineFeed;
    }
  });
  int line_number = 1;
  for (;;) {
    if (at(1190, [&] { return channels.end_of_input(channel); })) break;
    EndedLine line = at(1200, [&] { return channels.read_ended_line(channel, lone); });
    ++line_number;
    if (has_lone_line_feed(line)) ends = ListingLineEnds::LoneLineFeed;
    if (!names_a_file(line.text)) continue;
    on_key(listing_key(line.text), line_number);
  }
  return ends;
}

}  // namespace dl
