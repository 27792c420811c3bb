// The naming lines of a listing: what steps 1180-1310 make of a listing that
// is open for input. The audit and the fuzz target both read listings here.
#pragma once

#include <functional>
#include <string_view>

#include "base/text_value.h"
#include "services/text_reader.h"

namespace dl {

class Channels;

// Called once per naming line with its key and its line number in the file,
// counting the header as line 1.
using ListingKeyHandler = std::function<void(const TextValue& key, int line_number)>;

// How a listing's lines ended: as the listing rules say (CR or CR LF), or at
// least one in a lone LF, as a file written on Linux ends them. A lone LF read
// as a character of its line counts too: it is what tells such a listing.
enum class ListingLineEnds { CarriageReturn, LoneLineFeed };

// Whether a line read shows a lone LF: as its end, or among its characters.
bool has_lone_line_feed(const EndedLine& line);
bool has_lone_line_feed(LineEnding ending, std::string_view text);

// Passes over the header line (step 1180; a listing without any data has
// none), then reads to the end of input and hands every line that names a
// file (step 1220) to `on_key` with its key (steps 1230-1310). A lone LF is
// read as `lone` says (text_reader.h).
ListingLineEnds read_listing_keys(Channels& channels, int channel, LoneLineFeed lone,
                                  const ListingKeyHandler& on_key);

}  // namespace dl
