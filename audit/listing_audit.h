// Finding and reading the listings: the download listings "DIR??" on one drive
// (steps 980-1140), and each single listing (steps 1150-1350), whose naming
// lines are looked up and recorded as findings.
#pragma once

#include "audit/directory_tags.h"
#include "base/failure.h"
#include "base/text_value.h"
#include "scan/find_file.h"
#include "scan/search_block.h"
#include "services/text_reader.h"

namespace dl {

// The steps that the failure handler knows of: a listing that does not exist
// fails its open, and the handler goes on at the return of the procedure that
// checks one listing.
constexpr StepNumber kListingOpenStep = 1170;
constexpr StepNumber kListingReturnStep = 1350;

class CatalogueStore;
class Channels;
class Console;
class FailureTrap;
class Findings;

// What the audit works on; every member is owned by the main sequence.
struct ListingAudit {
  static constexpr int kChannel = 3;

  Channels& channels;
  Console& console;
  FailureTrap& trap;
  CatalogueStore& store;
  const int& count;
  TagTable& tags;
  Findings& findings;
  FileSearch& search;
  SearchBlock& block;
  // Drive, colon and file name of the listing being checked, e.g. "B:DIR03".
  TextValue& listing_name;
  // --fold-case: keys are looked up, and reported, in upper case.
  bool fold_case = false;
  // --unix-lines: a lone LF ends a listing line too.
  LoneLineFeed lone_line_feed = LoneLineFeed::InLine;
  // Listings read with lone LFs as characters of their lines (--strict counts
  // them).
  int listings_with_lone_line_feeds = 0;
};

// Checks every listing the pattern (download drive + ":DIR??" + code 0) finds,
// in the order the search returns them.
void check_download_listings(ListingAudit& audit, const TextValue& pattern,
                             const TextValue& download_drive);

// Checks the listing named by `audit.listing_name`. A listing that does not
// exist is reported by the failure handler with "CAN'T OPEN " and skipped.
void check_one_listing(ListingAudit& audit);

}  // namespace dl
