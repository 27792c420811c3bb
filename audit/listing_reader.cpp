#include "audit/listing_reader.h"

#include "audit/listing_key.h"
#include "base/failure.h"
#include "services/channels.h"

namespace dl {

void read_listing_keys(Channels& channels, int channel, const ListingKeyHandler& on_key) {
  // The first line is a header. A listing file without any data is a listing
  // without lines, not a reason to stop the audit.
  at(1180, [&] {
    bool empty_file =
        channels.target(channel) == ChannelTarget::DiskFile && channels.end_of_input(channel);
    if (!empty_file) channels.read_line(channel);
  });
  int line_number = 1;
  for (;;) {
    if (at(1190, [&] { return channels.end_of_input(channel); })) break;
    TextValue line = at(1200, [&] { return channels.read_line(channel); });
    ++line_number;
    if (!names_a_file(line)) continue;
    on_key(listing_key(line), line_number);
  }
}

}  // namespace dl
