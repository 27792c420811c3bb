// Directory tags and the findings of the audit.
//
// A tag per catalogue position: 0 no listing has named the entry, 1-99 the
// number of the download listing DIRnn (99 the upload listing) that last named
// it, 100 "BBSYSTEM"; a listing whose last characters read as another number
// gives that number.
//   "B:DIR07" => 7   "B:DIR7" => 7   "B:DIR99" => 99   "B:DIRAB" => 0
//   "B:DIR-1" => -1  "C:BBSYSTEM" => 100
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "audit/lookup.h"
#include "base/text_value.h"

namespace dl {

class Findings;

using DirectoryTag = std::int16_t;

// One tag per catalogue position, 0 to the store's capacity.
//
// Both tables are made 0 as far as the positions in use reach, not in whole:
// a table for 32,767 positions costs only the pages of the positions a run
// has. A position is 0 from its first use on until a listing tags it.
class TagTable {
 public:
  explicit TagTable(int capacity);
  // Step 500: positions 1 to the capacity become 0; position 0 is not touched.
  void reset();
  DirectoryTag& operator[](int position) {
    note_use(position);
    return tags_[static_cast<std::size_t>(position)];
  }
  // Beside each tag, the check (findings.h) of the listing that set it, so
  // that a duplicate can name the earlier listing in full; 0 while none has.
  int& check_of(int position) {
    note_use(position);
    return checks_[static_cast<std::size_t>(position)];
  }
  // The tag that a hit in `listing_name` sets (tag_of_listing), kept for the
  // listing last asked about.
  DirectoryTag tag_of(const TextValue& listing_name);

 private:
  void note_use(int position) {
    assert(position >= 0 && static_cast<std::size_t>(position) < size_);
    if (static_cast<std::size_t>(position) >= zeroed_) zero_to(static_cast<std::size_t>(position));
  }
  // Positions from zeroed_ to `position` become 0.
  void zero_to(std::size_t position);

  std::size_t size_ = 0;
  std::unique_ptr<DirectoryTag[]> tags_;
  std::unique_ptr<int[]> checks_;
  std::size_t zeroed_ = 0;  // positions below it have been made 0
  TextValue last_listing_;
  DirectoryTag last_tag_ = 0;
};

DirectoryTag tag_of_listing(const TextValue& listing_name);

// Steps 820-890: a miss is reported "NOT FOUND ON DISK"; a hit on a position
// that a listing has named already is reported "DUPLICATED IN DIR"; either way
// a hit tags the position with the current listing. `line` is where the key
// stands in the listing, counted from 1 with the header line.
void record_finding(const LookupResult& result, const TextValue& key, const TextValue& listing_name,
                    int line, TagTable& tags, Findings& findings);

}  // namespace dl
