#include "audit/directory_tags.h"

#include <algorithm>

#include "audit/finding.h"
#include "audit/findings.h"
#include "base/failure.h"

namespace dl {

TagTable::TagTable(int capacity)
    : size_(static_cast<std::size_t>(capacity) + 1),
      tags_(std::make_unique_for_overwrite<DirectoryTag[]>(size_)),
      checks_(std::make_unique_for_overwrite<int[]>(size_)) {}

void TagTable::reset() {
  // Position 0 stays as it is; the others not made 0 yet will be at their
  // first use.
  if (zeroed_ <= 1) return;
  std::fill(tags_.get() + 1, tags_.get() + zeroed_, 0);
  std::fill(checks_.get() + 1, checks_.get() + zeroed_, 0);
}

void TagTable::zero_to(std::size_t position) {
  std::fill(tags_.get() + zeroed_, tags_.get() + position + 1, 0);
  std::fill(checks_.get() + zeroed_, checks_.get() + position + 1, 0);
  zeroed_ = position + 1;
}

DirectoryTag tag_of_listing(const TextValue& listing_name) {  // steps 860-870
  bool system =
      at(860, [&] { return compare(rightmost(listing_name, 8), "BBSYSTEM") == Order::Equal; });
  if (system) return 100;
  return at(870, [&] {
    return real_to_integer(text_to_number(rightmost(listing_name, length(listing_name) - 5)));
  });
}

DirectoryTag TagTable::tag_of(const TextValue& listing_name) {
  // A listing asks for its tag at every name it lists; nothing but the name
  // decides it, so the last listing's tag is kept.
  if (last_listing_.empty() || listing_name != last_listing_) {
    last_tag_ = tag_of_listing(listing_name);
    last_listing_ = listing_name;
  }
  return last_tag_;
}

void record_finding(const LookupResult& result, const TextValue& key, const TextValue& listing_name,
                    int line, TagTable& tags, Findings& findings) {
  if (!result.hit) {
    at(820, [&] {
      findings.record(
          {.kind = FindingKind::NotFoundOnDisk, .key = key, .listing = listing_name, .line = line});
    });
    return;
  }
  DirectoryTag& tag = tags[result.position];
  int& check = tags.check_of(result.position);
  at(850, [&] {
    if (tag != 0) {
      findings.record({.kind = FindingKind::DuplicatedInDir,
                       .key = key,
                       .listing = listing_name,
                       .line = line,
                       .earlier_tag = tag,
                       .earlier = check != 0 ? findings.listing_of_check(check) : TextValue(),
                       .drive = result.drive});
    }
  });
  tag = at(870, [&] { return tags.tag_of(listing_name); });  // steps 860-870; 880 clears the hit
  check = findings.checks();
}

}  // namespace dl
