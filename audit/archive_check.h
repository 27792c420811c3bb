// --archives: a step after the content checks that reads every catalogued
// file as an archive (archive_reader.h), one file at a time, in catalogue
// order, and reports
//   "... DAMAGED ARCHIVE"     a bad check value, a broken header, an archive
//                             cut off
//   "... NOT AN ARCHIVE"      a file with an archive's extension
//                             (archive_kinds.h) whose bytes are no archive
//   "... ARCHIVE NOT TESTED"  an archive the library cannot test, or one cut
//                             off by the reader's budget
// each finding with the archive's format, the library's reason and its
// description, for the JSON document. A sound archive, and a file of another
// extension that is no archive, give no line: which files are archives is
// their bytes' to say, not their names'. A file that has gone since the scan
// is passed over; one that this user may not read is "... NOT READABLE"
// (finding.h), unless the content checks have said so already.
//
// Steps: 1500 the screen line "TESTING ARCHIVES" (on a live screen the files
// done are counted after it), 1510 the catalogue entry, 1520 opening the file,
// 1530 reading it as an archive, 1540 the report line; and 1550 the
// description of a file that no listing names, read as the final pass
// reports it (description_of_entry).
#pragma once

#include <optional>

#include "audit/archive_description.h"

namespace dl {

struct CatalogueEntry;
class CatalogueStore;
class Console;
class Findings;
namespace host {
class Disk;
}

enum class UnreadableFiles {
  Report,           // this step says which files may not be read
  AlreadyReported,  // the content checks did
};

void check_archives(host::Disk& disk, CatalogueStore& store, int count, UnreadableFiles unreadable,
                    Findings& findings, Console& console);

// The description inside a catalogued file, as step 1550: none when it has
// none (archive_description()); raises only 7 "Out of memory".
std::optional<ArchiveDescription> description_of_entry(host::Disk& disk,
                                                       const CatalogueEntry& entry);

}  // namespace dl
