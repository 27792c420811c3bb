/*
 * Runs through the catalogue by position, opens each file through the disk, has one reader read it
 * whole and turns the outcome into at most one finding. A finding keeps the entry's own key and
 * drive, while the disk is asked with the upper-case letter and the DOS name made from the key.
 * description_of_entry uses the same conversion to fetch one file's description outside that loop.
 */
#include "audit/archive_check.h"

#include <cassert>
#include <optional>

#include "audit/archive_kinds.h"
#include "audit/archive_reader.h"
#include "audit/file_contents.h"
#include "audit/finding.h"
#include "audit/findings.h"
#include "base/ascii.h"
#include "base/failure.h"
#include "catalogue/catalogue_store.h"
#include "scan/file_key.h"
#include "services/console.h"

namespace dl {
namespace {

// The catalogued file as the Disk knows it. The scan found the file by the
// drive's letter in either case.
StoredFile stored_file(const CatalogueEntry& entry) {
  assert(entry.drive.size() == 1);
  return StoredFile{static_cast<char>(ascii_upper(static_cast<unsigned char>(entry.drive[0]))),
                    dos_name_of_key(entry.key)};
}

// The finding a file's reading gives, if any.
std::optional<FindingKind> kind_of(const CatalogueEntry& entry, const ArchiveTest& test) {
  switch (test.state) {
    case ArchiveState::Sound: return std::nullopt;
    case ArchiveState::Damaged: return FindingKind::DamagedArchive;
    case ArchiveState::NotTested: return FindingKind::ArchiveNotTested;
    // The name counts only here, once the bytes have proved to be no archive: key "FILE     ZIP"
    // gives a finding, "FILE     TXT" none.
    case ArchiveState::NotAnArchive:
      if (has_archive_extension(entry.key)) return FindingKind::NotAnArchive;
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

void check_archives(host::Disk& disk, CatalogueStore& store, int count, UnreadableFiles unreadable,
                    Findings& findings, Console& console) {
  at(1500, [&] { console.line_with_count("TESTING ARCHIVES"); });
  // One reader serves the whole loop, so the buffers it grows for one file are there for the next.
  ArchiveReader reader;
  CatalogueEntry entry;
  // Positions run from 1 to count inclusive; a count of 0 skips the loop, but the heading and the
  // final count are still sent.
  for (int position = 1; position <= count; ++position) {
    const StoredFile file = at(1510, [&] {
      store.read_entry(position, entry);
      return stored_file(entry);
    });
    OpenedFile opened = at(1520, [&] { return open_stored_file(disk, file); });
    std::optional<Finding> finding;
    if (opened.reading == Reading::NotReadable && unreadable == UnreadableFiles::Report) {
      finding = Finding{.kind = FindingKind::NotReadable, .key = entry.key, .drive = entry.drive};
    }
    if (opened.file) {
      ArchiveTest test = at(1530, [&] {
        ArchiveTest read = reader.read(*opened.file, ArchiveReading::Whole);
        opened.file->close();
        return read;
      });
      if (std::optional<FindingKind> kind = kind_of(entry, test)) {
        // The kind is settled by now and the test is not used again, so its strings can be moved
        // out.
        finding = Finding{.kind = *kind,
                          .key = entry.key,
                          .drive = entry.drive,
                          .reason = std::move(test.reason),
                          .format = std::move(test.format),
                          .description = std::move(test.description)};
      }
    }
    at(1530, [&] { console.update_count(position, CountUpdate::Paced); });
    if (finding) at(1540, [&] { findings.record(*finding); });
  }
  at(1530, [&] { console.update_count(count, CountUpdate::Final); });
}

std::optional<ArchiveDescription> description_of_entry(host::Disk& disk,
                                                       const CatalogueEntry& entry) {
  return at(1550, [&] {
    const StoredFile file = stored_file(entry);
    return archive_description(disk, file.drive, file.dos_name);
  });
}

}  // namespace dl
