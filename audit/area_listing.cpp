/*
 * Settles the listing's form first, by a trial read and a rewind when it is Auto, so that next()
 * hands out entries from the first line on, in one fixed form.
 */
#include "audit/area_listing.h"

namespace dl {

AreaListing::AreaListing(host::BlockFile& file, std::string_view listing_name, ListingFormat format)
    : format_(format), lines_(file) {
  if (format_ != ListingFormat::Auto) return;
  FormatGuess guess(listing_name);
  while (guess.see_more() && lines_.next(line_) && guess.see(line_)) {
  }
  format_ = guess.format();
  lines_.rewind();
}

bool AreaListing::next(AreaListingEntry& entry) {
  while (!ended_ && lines_.next(line_)) {
    LineReading read = read_listing_line(line_, format_);
    if (read.role == LineRole::End) break;
    if (read.role == LineRole::Comment) continue;
    entry.name = std::move(read.name);
    entry.size = read.size;
    entry.line = lines_.line_number();
    return true;
  }
  // Without this flag, a call after an end line would read on into the lines behind it.
  ended_ = true;
  return false;
}

}  // namespace dl
