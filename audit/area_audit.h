// The audit of the areas (--areas): each area's listing checked against the
// area's files, in the order of the areas file, then every file that no
// listing named, then what --unseen asks for.
//
// An entry of an area's listing is looked up among that area's files alone
// (area_catalogue_key.h). A miss is "NOT FOUND ON DISK" unless the area holds
// what the name names beside its files (area_scan.h). A hit tags the file
// with the area's number; a file tagged already is "DUPLICATED IN AREA m AND
// AREA n", m the area that tagged it, which is this area itself but with
// --global-names: then a name that any area's listing has named before is the
// duplicate, for boards whose callers take files by name from any area. A hit
// whose entry gives a byte size that is not the file's is "SIZE DIFFERS"
// (dates never: copies reset them). After the listings, each file whose tag
// is still 0 is "NOT FOUND IN LISTING", by area and key.
//
// Steps: 1620 "CHECKING AREA n PATH"; 1630 opening the listing, and "CAN'T
// OPEN AREA n" when there is none to open; 1640 reading its entries; 1650
// looking an entry up and its findings; 1660 closing the listing; 670 the
// files no listing named, as the final pass; 680 --unseen; 1400-1440 the
// content checks.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "audit/content_check.h"
#include "base/text_value.h"

namespace dl {

class AreaScan;
class CatalogueStore;
struct AreaListingEntry;
struct ScannedArea;
class Console;
class Findings;
class TagTable;
namespace host {
class AreaDirectory;
class Disk;
}  // namespace host

// Where a listed name may be found: in its own area, or in every area.
enum class NameScope { Area, Board };

class AreaAudit {
 public:
  AreaAudit(AreaScan& scan, CatalogueStore& store, const int& count, TagTable& tags,
            Findings& findings, host::Disk& disk, NameScope duplicates);

  // Steps 1620-1660 for every area.
  void check_listings(Console& console);
  // Step 670.
  void report_unlisted();
  // Step 680.
  void report_unseen();
  // Steps 1400-1440 (content_check.h), over the files of every area in the
  // catalogue's order.
  void check_contents(const ContentChecks& checks, Console& console);

  // "CAN'T OPEN AREA" lines shown.
  int listings_missing() const { return listings_missing_; }

 private:
  void check_area(int area, Console& console);
  // Step 1650: one entry of the area's listing; `part` is the area's part of
  // the catalogue, `directory` the area's, once opened.
  void check_entry(ScannedArea& area, CatalogueStore& part, const std::string& listing,
                   const AreaListingEntry& entry, std::unique_ptr<host::AreaDirectory>& directory);

  AreaScan& scan_;
  CatalogueStore& store_;
  const int& count_;
  TagTable& tags_;
  Findings& findings_;
  host::Disk& disk_;
  NameScope duplicates_;
  int width_ = 0;
  int listings_missing_ = 0;
  // NameScope::Board: each name found so far, and the last area that listed it.
  std::map<TextValue, int> last_area_;
};

}  // namespace dl
