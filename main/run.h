// The values of one run, program-wide and owned by the main sequence; nothing
// is freed before the end.
#pragma once

#include "audit/content_check.h"
#include "audit/directory_tags.h"
#include "base/text_value.h"
#include "catalogue/catalogue_store.h"
#include "scan/find_file.h"
#include "scan/search_block.h"

namespace dl {

class Channels;
class Console;
class DiskCatalogue;
class FailureTrap;
class ReportChannel;
namespace host {
class Disk;
}

struct Run {
  Console& console;
  Channels& channels;
  FailureTrap& trap;
  ReportChannel& report;
  FileSearch& search;
  CatalogueStore& store;
  DiskCatalogue* work_file;  // dlaudit only; null in dlauditm
  host::Disk& disk;
  ContentChecks checks;  // the options that add a step after the final pass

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
};

// The whole run from step 10 to step 700; ends by throwing ProgramEnd.
[[noreturn]] void run_main_sequence(Run& run);

// Steps 900-930, armed at step 10.
void handle_failure(Run& run);

}  // namespace dl
