#include "audit/area_audit.h"

#include <algorithm>
#include <cassert>
#include <memory>
#include <string>

#include "audit/area_catalogue_key.h"
#include "audit/area_check.h"
#include "audit/area_listing.h"
#include "audit/area_scan.h"
#include "audit/directory_tags.h"
#include "audit/finding.h"
#include "audit/findings.h"
#include "audit/lookup.h"
#include "audit/unseen_report.h"
#include "base/failure.h"
#include "catalogue/catalogue_store.h"
#include "host/disk/area_directory.h"
#include "host/disk/disk.h"
#include "services/console.h"

namespace dl {
namespace {

// The area's listing, for reading; null when there is none that may be read.
// A listing in its area is opened through the area's directory, which the
// sizes are then looked up in.
std::unique_ptr<host::BlockFile> open_listing(host::Disk& disk, ScannedArea& area,
                                              std::unique_ptr<host::AreaDirectory>& directory) {
  if (area.listing_host_name.empty()) return nullptr;
  try {
    if (area.listing_directory != area.directory) {
      std::unique_ptr<host::AreaDirectory> outside =
          disk.open_area_directory(area.listing_directory);
      return outside ? outside->open(area.listing_host_name) : nullptr;
    }
    directory = area.held ? std::move(area.held) : disk.open_area_directory(area.directory);
    return directory ? directory->open(area.listing_host_name) : nullptr;
  } catch (const Failure& failure) {
    // A listing that may not be read is skipped as a missing one is.
    if (failure.code != kFileNotFound) throw;
    return nullptr;
  }
}

// One area's part of the catalogue as a catalogue of its own, positions 1 to
// its count: the lookup searches it as it searches any catalogue, and so
// finds each file in its own area. It reads the scan's own copy of the keys
// the scan stored there, without their area number and fill: the keys of one
// area share their number, and they order as their filled forms do, with no
// read of the work file. A listed key is looked up as it is, so that a name
// the listing ends with bytes of code 0 is no name of the disk's.
class AreaPart final : public CatalogueStore {
 public:
  explicit AreaPart(const ScannedArea& area) : area_(area) {}
  void store_entry(int, const TextValue&, const TextValue&) override {
    assert(!"the scan stores an area's files");
  }
  void read_entry(int position, CatalogueEntry& entry) override {
    entry.key = area_.files[static_cast<std::size_t>(position) - 1].key;
  }
  int capacity() const override { return static_cast<int>(area_.files.size()); }

 private:
  const ScannedArea& area_;
};

}  // namespace

AreaAudit::AreaAudit(AreaScan& scan, CatalogueStore& store, const int& count, TagTable& tags,
                     Findings& findings, host::Disk& disk, NameScope duplicates)
    : scan_(scan),
      store_(store),
      count_(count),
      tags_(tags),
      findings_(findings),
      disk_(disk),
      duplicates_(duplicates),
      width_(scan.key_width()) {}

void AreaAudit::check_listings(Console& console) {
  for (int area = 1; area <= static_cast<int>(scan_.areas().size()); ++area) {
    check_area(area, console);
  }
}

void AreaAudit::check_area(int number, Console& console) {
  ScannedArea& area = scan_.areas()[static_cast<std::size_t>(number) - 1];
  AreaCheck check{.number = number,
                  .path = area.given->path,
                  .listing = listing_path(area),
                  .directory = area.directory,
                  .format = area.given->format};
  at(1620, [&] {
    console.line("CHECKING AREA " + std::to_string(number) + " " + check.path);
    findings_.area_begun(check);
  });
  // The area's directory: for its listing, and for a size to be compared.
  std::unique_ptr<host::AreaDirectory> directory;
  std::unique_ptr<host::BlockFile> file =
      at(1630, [&] { return open_listing(disk_, area, directory); });
  if (!file) {
    at(1630, [&] {
      console.line("CAN'T OPEN AREA " + std::to_string(number));
      ++listings_missing_;
      check.result = ListingResult::CantOpen;
      findings_.area_ended(check);
    });
    return;
  }
  AreaListing listing =
      at(1640, [&] { return AreaListing(*file, area.listing_host_name, area.given->format); });
  check.format = listing.format();
  AreaPart part(area);
  AreaListingEntry entry;
  while (at(1640, [&] { return listing.next(entry); })) {
    at(1650, [&] { check_entry(area, part, check.listing, entry, directory); });
  }
  at(1660, [&] {
    file->close();
    check.result = ListingResult::Checked;
    findings_.area_ended(check);
  });
}

void AreaAudit::check_entry(ScannedArea& area, CatalogueStore& part, const std::string& listing,
                            const AreaListingEntry& entry,
                            std::unique_ptr<host::AreaDirectory>& directory) {
  const int number = area.given->number;
  findings_.naming_line();
  const TextValue key = scan_.key_of(entry.name);
  auto record = [&](FindingKind kind, auto&& complete) {
    Finding finding{
        .kind = kind, .key = key, .listing = listing, .line = entry.line, .area = number};
    complete(finding);
    findings_.record(finding);
  };
  LookupResult found;
  if (kAreaDigits + static_cast<int>(key.size()) <= width_) {
    found = lookup(part, static_cast<int>(area.files.size()), key);
  }
  if (!found.hit) {
    if (!std::binary_search(area.present.begin(), area.present.end(), key)) {
      record(FindingKind::NotFoundOnDisk, [](Finding&) {});
    }
    return;
  }
  AreaFile& file = area.files[static_cast<std::size_t>(found.position) - 1];
  assert(file.key == key);
  DirectoryTag& tag = tags_[area.first_position + found.position - 1];
  int earlier = tag;
  if (duplicates_ == NameScope::Board) {
    int& last = last_area_[key];
    earlier = last;
    last = number;
  }
  if (earlier != 0) {
    record(FindingKind::DuplicatedInDir, [&](Finding& finding) {
      finding.earlier_area = earlier;
      finding.host_name = file.host_name;
    });
  }
  tag = static_cast<DirectoryTag>(number);
  if (!entry.size) return;
  // Only a size listed is looked up on disk; a file that has gone since the
  // scan has none to compare.
  if (!file.size) {
    if (!directory) {
      directory = area.held ? std::move(area.held) : disk_.open_area_directory(area.directory);
    }
    file.size = directory ? directory->size_of(file.host_name) : std::nullopt;
  }
  if (file.size && *entry.size != *file.size) {
    record(FindingKind::SizeDiffers, [&](Finding& finding) {
      finding.listed_size = *entry.size;
      finding.disk_size = *file.size;
      finding.host_name = file.host_name;
    });
  }
}

void AreaAudit::report_unlisted() {
  CatalogueEntry entry;
  for (int position = 1; position <= count_; ++position) {
    if (tags_[position] != 0) continue;
    at(670, [&] {
      store_.read_entry(position, entry);
      AreaFileKey split = split_area_catalogue_key(entry.key);
      const ScannedArea& area = scan_.areas()[static_cast<std::size_t>(split.area) - 1];
      const AreaFile& file = area.files[static_cast<std::size_t>(position - area.first_position)];
      assert(file.key == split.key);
      findings_.record({.kind = FindingKind::NotFoundInDir,
                        .key = split.key,
                        .host_name = file.host_name,
                        .area = split.area});
    });
  }
}

void AreaAudit::report_unseen() {
  for (const ScannedArea& area : scan_.areas()) {
    for (const host::HostEntry& entry : area.unseen) {
      at(680, [&] {
        findings_.record({.kind = FindingKind::NotVisible,
                          .host_name = entry.host_name,
                          .reason = unseen_reason(entry),
                          .area = area.given->number});
      });
    }
  }
}

void AreaAudit::check_contents(const ContentChecks& checks, Console& console) {
  std::vector<CheckedFile> files;
  for (const ScannedArea& area : scan_.areas()) {
    for (const AreaFile& file : area.files) {
      at(1410, [&] {
        files.push_back(
            {StoredFile{'\0', file.host_name, area.directory},
             Finding{.key = file.key, .host_name = file.host_name, .area = area.given->number}});
      });
    }
  }
  dl::check_contents(checks, disk_, std::move(files), findings_, console);
}

}  // namespace dl
