#include "audit/area_listing.h"

namespace dl {
namespace {

ListingFormat decided(host::BlockFile& file, std::string_view listing_name, ListingFormat format) {
  if (format != ListingFormat::Auto) return format;
  FormatGuess guess(listing_name);
  ListingLines lines(file);
  std::string line;
  while (lines.next(line) && guess.see(line)) {
  }
  return guess.format();
}

}  // namespace

AreaListing::AreaListing(host::BlockFile& file, std::string_view listing_name, ListingFormat format)
    : format_(decided(file, listing_name, format)), lines_(file) {}

bool AreaListing::next(AreaListingEntry& entry) {
  while (!ended_ && lines_.next(line_)) {
    ListingLine read = read_listing_line(line_, format_);
    if (read.role == LineRole::End) break;
    if (read.role == LineRole::Comment) continue;
    entry.name = std::move(read.name);
    entry.size = read.size;
    entry.line = lines_.line_number();
    return true;
  }
  ended_ = true;
  return false;
}

}  // namespace dl
