// The findings of the content checks, formed here and nowhere else: every one
// reaches the report through report_content_finding().
//   SameContent  "KEY  ON DRIVE D SAME CONTENT AS KEY2 ON DRIVE E"
//   EmptyOnDisk  "KEY  ON DRIVE D EMPTY ON DISK"
// KEY and KEY2 are the 12-character FileKeys as catalogued, D and E the drive
// letters as typed; KEY2 is the earliest file, in catalogue order, of the same
// bytes.
#pragma once

#include "base/text_value.h"
#include "catalogue/catalogue_store.h"

namespace dl {

class ReportChannel;

struct ContentFinding {
  enum class Kind { SameContent, EmptyOnDisk };
  Kind kind;
  CatalogueEntry entry;
  CatalogueEntry earlier;  // SameContent only
};

TextValue report_line_of(const ContentFinding& finding);

// The one way a content finding leaves the check.
void report_content_finding(const ContentFinding& finding, ReportChannel& report);

}  // namespace dl
