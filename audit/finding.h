// A finding of the audit: one discrepancy between the listings and the disks,
// and the report line that tells it.
//
//   kind               report line (K the key, L the listing name, T the
//                      earlier tag as text, X a drive letter, H a host name)
//   NotFoundOnDisk     K + "  IN " + L + " NOT FOUND ON DISK"
//   DuplicatedInDir    K + "  DUPLICATED IN DIR" + T + " AND " + L without its
//                      first 2 characters
//   NotFoundInDir      K + "  ON DRIVE " + X + " NOT FOUND IN DIR"
//   NotVisible         H + "  ON DRIVE " + X + " NOT VISIBLE: " + the reason;
//                      bytes of H below 32 and 127 are written as "?"
//   SameContent        K + "  ON DRIVE " + X + " SAME CONTENT AS " + K2 + " ON DRIVE "
//                      + X2, K2 and X2 the earliest file of the same bytes
//   EmptyOnDisk        K + "  ON DRIVE " + X + " EMPTY ON DISK"
//   NotReadable        K + "  ON DRIVE " + X + " NOT READABLE"
//   DamagedArchive     K + "  ON DRIVE " + X + " DAMAGED ARCHIVE"
//   NotAnArchive       K + "  ON DRIVE " + X + " NOT AN ARCHIVE"
//   ArchiveNotTested   K + "  ON DRIVE " + X + " ARCHIVE NOT TESTED"
//
// A finding of an area (--areas, a number n from 1) says "IN AREA n" where a
// drive's says where it stands, K being the area's key as area_key.h shows it:
//   NotFoundOnDisk     K + "  IN AREA " + n + " NOT FOUND ON DISK"
//   DuplicatedInDir    K + "  DUPLICATED IN AREA " + m + " AND AREA " + n, m the
//                      area that listed it before
//   SizeDiffers        K + "  IN AREA " + n + " SIZE DIFFERS: LISTED " + s +
//                      ", ON DISK " + t, the sizes in bytes
//   NotFoundInDir      K + "  IN AREA " + n + " NOT FOUND IN LISTING"
//   NotVisible         H + "  IN AREA " + n + " NOT VISIBLE: " + the reason
//   SameContent        K + "  IN AREA " + n + " SAME CONTENT AS " + K2 + " IN AREA " + m
//   EmptyOnDisk        K + "  IN AREA " + n + " EMPTY ON DISK"
//   NotReadable        K + "  IN AREA " + n + " NOT READABLE"
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "audit/archive_description.h"
#include "audit/directory_tags.h"
#include "base/text_value.h"

namespace dl {

enum class FindingKind {
  NotFoundOnDisk,
  DuplicatedInDir,
  NotFoundInDir,
  NotVisible,
  SameContent,
  EmptyOnDisk,
  NotReadable,  // a content check could not read the file
  DamagedArchive,
  NotAnArchive,  // an archive's extension, and bytes of none
  ArchiveNotTested,
  SizeDiffers,  // an area's listing gives another size than the file's
};

// What a finding says. Each kind fills the members named beside them; "the
// file" is a catalogued file, as its key and drive stand in the catalogue.
struct Finding {
  FindingKind kind = FindingKind::NotFoundOnDisk;
  // NotVisible has none; NotFoundOnDisk and DuplicatedInDir as looked up; the
  // others the file's.
  TextValue key{};
  TextValue listing{};           // NotFoundOnDisk, DuplicatedInDir: drive, colon and name
  int line = 0;                  // NotFoundOnDisk, DuplicatedInDir: from 1, the header line being 1
  DirectoryTag earlier_tag = 0;  // DuplicatedInDir: the tag the earlier listing left
  TextValue earlier{};           // DuplicatedInDir: the listing that left it
  TextValue drive{};             // all but NotFoundOnDisk: the file's, or the entry's
  std::string host_name{};       // NotVisible: the entry's name on the host
  std::string reason{};          // NotVisible: why no drive shows it; DamagedArchive,
                                 // ArchiveNotTested: why, in the archive library's words
  std::string shown_as{};        // NotVisible for a twin: the host name of the file the drive shows
  TextValue earlier_key{};       // SameContent: the earliest file of the same bytes
  TextValue earlier_drive{};     // SameContent
  std::string format{};          // the archive findings: the archive's format, "" for none
  std::optional<ArchiveDescription> description{};  // the archive findings
  // Of an area's finding: its area, from 1; 0 for a drive's finding.
  int area = 0;
  int earlier_area = 0;             // DuplicatedInDir, SameContent of an area
  std::string earlier_host_name{};  // SameContent of an area
  std::uint64_t listed_size = 0;    // SizeDiffers
  std::uint64_t disk_size = 0;      // SizeDiffers
};

// The report line of a finding. Raises what the text operations raise.
TextValue report_line(const Finding& finding);

}  // namespace dl
