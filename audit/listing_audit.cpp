/*
 * Searches for files by a pattern and checks the matches one after another as listings. The loop
 * builds a listing's name from the search block, stores it in the shared `listing_name`, and only
 * then searches again, because the next search reuses the block. A listing's naming lines reach a
 * callback as keys, which are looked up in the store and recorded as findings. A failure during a
 * listing goes to the failure trap, and the loop goes on to the next match.
 */
#include "audit/listing_audit.h"

#include <cassert>

#include "audit/findings.h"
#include "audit/listing_reader.h"
#include "audit/lookup.h"
#include "base/ascii.h"
#include "base/failure.h"
#include "services/channels.h"
#include "services/console.h"
#include "services/failure_trap.h"

namespace dl {
namespace {

// Steps 1000-1080: the match's name, as it stands, up to its byte of code 0.
TextValue name_of_match(const SearchBlock& block) {
  TextValue name;
  // A name without a 0 byte ends after 14 bytes, so the loop never runs on into whatever follows
  // in the block.
  for (int offset = SearchBlock::kNameOffset; offset < SearchBlock::kNameOffset + 14; ++offset) {
    if (block.bytes[offset] == 0) break;
    at(1060, [&] { name = join(name, character_of_code(block.bytes[offset])); });
  }
  return name;
}

void read_listing(ListingAudit& audit) {
  Channels& channels = audit.channels;
  at(kListingOpenStep,
     [&] { channels.open(ListingAudit::kChannel, ChannelMode::Input, audit.listing_name); });
  ListingLineEnds line_ends = read_listing_keys(
      channels, ListingAudit::kChannel, audit.lone_line_feed,
      [&](const TextValue& listed, int line_number) {
        at(1320, [&] {
          audit.findings.naming_line();
          TextValue key = audit.fold_case ? ascii_upper(listed) : listed;
          record_finding(lookup(audit.store, audit.count, key), key, audit.listing_name,
                         line_number, audit.tags, audit.findings);
        });
      });
  at(1340, [&] {
    channels.close(ListingAudit::kChannel);
    audit.findings.listing_ended(ListingResult::Checked, line_ends);
  });
  // Reached only when the listing was read to its end. Where a lone LF ends a line there is
  // nothing to count.
  if (line_ends == ListingLineEnds::LoneLineFeed && audit.lone_line_feed == LoneLineFeed::InLine) {
    ++audit.listings_with_lone_line_feeds;
  }
}

}  // namespace

void check_one_listing(ListingAudit& audit) {
  try {
    // Only the last three characters count: "B:DIR" is passed over without a message, while
    // "B:DIR03" ends in "R03" and is checked.
    bool no_listing =
        at(1150, [&] { return compare(rightmost(audit.listing_name, 3), "DIR") == Order::Equal; });
    if (no_listing) return;
    at(1160, [&] {
      audit.console.line(join("CHECKING ", audit.listing_name));
      audit.findings.listing_begun(audit.listing_name);
    });
    read_listing(audit);
  } catch (const Failure& failure) {
    // The step matters only to the assert; the cast keeps the variable used when asserts are
    // compiled out.
    StepNumber resume = audit.trap.deliver(failure);
    assert(resume == kListingReturnStep);
    (void)resume;
  }
  // Step 1350: return.
}

void check_download_listings(ListingAudit& audit, const TextValue& pattern,
                             const TextValue& download_drive) {
  at(980, [&] { audit.search.FindFile(pattern, audit.block); });
  // Tested before the name is taken, so a pattern without a match checks nothing.
  while (audit.block.end_word() != -1) {  // step 990
    TextValue name = name_of_match(audit.block);
    at(1100, [&] { audit.listing_name = join(join(download_drive, ":"), name); });
    at(1110, [&] { check_one_listing(audit); });
    at(1120, [&] { audit.search.FindFile(pattern, audit.block); });  // step 1130 goes back
  }
}

}  // namespace dl
