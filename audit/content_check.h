// The content checks: a step after the final pass that reads the catalogued
// files through the Disk, one file at a time, and reports
//   --empty         every file of 0 bytes                  "... EMPTY ON DISK"
//   --same-content  every file whose bytes equal an earlier "... SAME CONTENT AS ..."
//                   file's, naming the earliest
// in catalogue order, after the "NOT FOUND IN DIR" lines. Files of 0 bytes are
// never the same content. A file that has gone since the scan is passed over;
// one that this user may not read gets its own line instead, under either
// option, "... NOT READABLE" (finding.h), and takes no part in the comparing.
//
// Steps: 1400 the screen line "COMPARING CONTENTS" (--same-content only; on a
// live screen the files done are counted after it), 1410 the size of each
// file, 1420 reading a file whole, 1430 comparing two files, 1440 the report
// lines.
#pragma once

#include <vector>

#include "audit/file_contents.h"
#include "audit/finding.h"

namespace dl {

class CatalogueStore;
class Console;
class Findings;
namespace host {
class Disk;
}

struct ContentChecks {
  bool same_content = false;
  bool empty = false;
  bool any() const { return same_content || empty; }
};

// The catalogue's files, entries 1 to `count`.
void check_contents(const ContentChecks& checks, host::Disk& disk, CatalogueStore& store, int count,
                    Findings& findings, Console& console);

// A file the checks read, and what its lines say of it: its key and drive, or
// (--areas) its key, area and host name.
struct CheckedFile {
  StoredFile file;
  Finding said;
};

// The same checks of `files`, in their order (the areas' files, area_scan.h).
void check_contents(const ContentChecks& checks, host::Disk& disk, std::vector<CheckedFile> files,
                    Findings& findings, Console& console);

}  // namespace dl
