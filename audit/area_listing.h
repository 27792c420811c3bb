// The entries of an area's listing (--areas), in file order, read from a host
// file in one of the forms of listing_format.h. A listing of the form Auto is
// read twice: up to 20 entry lines to decide its form, then from its start
// (from memory, when those lines were in its first piece).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "audit/listing_format.h"
#include "audit/listing_lines.h"

namespace dl {

namespace host {
class BlockFile;
}

struct AreaListingEntry {
  std::string name{};
  std::optional<std::uint64_t> size{};  // the byte size the line gives, when the form has one
  int line = 0;                         // the entry's first line, from 1
};

class AreaListing {
 public:
  // `listing_name`: the listing's file name, which Auto may go by. Raises what
  // the file's reads raise.
  AreaListing(host::BlockFile& file, std::string_view listing_name, ListingFormat format);

  // The form the listing is read in, never Auto.
  ListingFormat format() const { return format_; }
  // The next entry; false at the listing's end.
  bool next(AreaListingEntry& entry);

 private:
  ListingFormat format_;
  ListingLines lines_;
  std::string line_;
  bool ended_ = false;
};

}  // namespace dl
