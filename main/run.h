// The values of one run, program-wide and owned by the main sequence; nothing
// is freed before the end.
#pragma once

#include "audit/content_check.h"
#include "audit/directory_tags.h"
#include "base/text_value.h"
#include "catalogue/catalogue_store.h"
#include "main/run_options.h"
#include "scan/directory_views.h"
#include "scan/find_file.h"
#include "scan/scanned_drives.h"
#include "scan/search_block.h"

namespace dl {

class Channels;
class Console;
class DiskCatalogue;
class FailureTrap;
class Findings;
class ReportChannel;
class RunEvents;
namespace host {
class Disk;
}

struct Run {
  Console& console;
  Channels& channels;
  FailureTrap& trap;
  ReportChannel& report;
  RunEvents& events;   // what the listeners of the run (--json) hear
  Findings& findings;  // every finding's report line goes through here
  FileSearch& search;
  CatalogueStore& store;
  DiskCatalogue* work_file;  // dlaudit only; null in dlauditm
  host::Disk& disk;
  const RunOptions& options;

  TextValue drive_list{};
  int count = 0;  // N
  TextValue choice{};
  TextValue channel_name{};
  TextValue download_drive{};
  TextValue upload_drive{};
  TextValue system_drive{};
  TextValue pattern{};
  TextValue listing_name{};
  TagTable tags{0};  // sized to the store's capacity when the run is made
  SearchBlock block{};
  ScannedDrives scanned{};   // what the scan saw beside the catalogue, for the options
  int listings_missing = 0;  // "CAN'T OPEN" lines shown
  // Listings with lone LF line ends, read as the listing rules say.
  int listings_with_lone_line_feeds = 0;
  // What the scan listed of each drive for the download listings' search.
  DirectoryViews views{kDownloadListingsForm};
};

// The whole run from step 10 to step 700; ends by throwing ProgramEnd.
[[noreturn]] void run_main_sequence(Run& run);

// Steps 900-930, armed at step 10.
void handle_failure(Run& run);

}  // namespace dl
