#include "audit/directory_tags.h"

#include <algorithm>

#include "base/failure.h"
#include "services/report_channel.h"

namespace dl {

void TagTable::reset() { std::fill(tags_.begin() + 1, tags_.end(), 0); }

namespace {

DirectoryTag tag_from_name(const TextValue& listing_name) {  // steps 860-870
  bool system = false;
  at(860, [&] { system = compare(rightmost(listing_name, 8), "BBSYSTEM") == Order::Equal; });
  if (system) return 100;
  DirectoryTag tag = 0;
  at(870, [&] {
    tag = real_to_integer(text_to_number(rightmost(listing_name, length(listing_name) - 5)));
  });
  return tag;
}

}  // namespace

DirectoryTag tag_of_listing(const TextValue& listing_name) {
  // A listing asks for its tag at every name it lists: the last listing's tag
  // is kept, as nothing but the name decides it.
  static TextValue last_name;
  static DirectoryTag last_tag = 0;
  if (!last_name.empty() && listing_name == last_name) return last_tag;
  DirectoryTag tag = tag_from_name(listing_name);
  last_name = listing_name;
  last_tag = tag;
  return tag;
}

void record_finding(const LookupResult& result, const TextValue& key, const TextValue& listing_name,
                    TagTable& tags, ReportChannel& report) {
  if (!result.hit) {
    at(820,
       [&] { report.line(join(join(join(key, "  IN "), listing_name), " NOT FOUND ON DISK")); });
    return;
  }
  DirectoryTag& tag = tags[result.position];
  at(850, [&] {
    if (tag != 0) {
      TextValue line = join(join(key, "  DUPLICATED IN DIR"), number_to_text(tag));
      line = join(join(line, " AND "), rightmost(listing_name, length(listing_name) - 2));
      report.line(line);
    }
  });
  tag = tag_of_listing(listing_name);  // steps 860-870; step 880 clears the hit
}

}  // namespace dl
