#include "scan/drive_scan.h"

#include "base/failure.h"
#include "catalogue/catalogue_store.h"
#include "scan/file_key.h"
#include "services/console.h"

namespace dl {

void scan_drives(const TextValue& drive_list, FileSearch& search, SearchBlock& block,
                 CatalogueStore& store, int& count, Console& console, ScannedDrives* scanned,
                 DirectoryViews& views) {
  // The searches of the scan alone keep what they see: a listing search later
  // sees the directory as it is then, which is what the scan noted only while
  // the directory's stamp stays the same.
  struct Keeping {
    FileSearch& search;
    DirectoryViews& views;
    ~Keeping() {
      search.keep_entries(nullptr);
      search.use_views(&views, FileSearch::ViewUse::Walk);
    }
  } keeping{search, views};
  search.keep_entries(scanned);
  search.use_views(&views, FileSearch::ViewUse::Note);
  for (int position = 1; position <= length(drive_list); ++position) {  // steps 80, 260
    TextValue drive = at(90, [&] { return middle(drive_list, position, 1); });
    TextValue pattern = at(100, [&] { return join(join(drive, ":*.*"), character_of_code(0)); });
    at(110, [&] { search.FindFile(pattern, block); });
    while (block.end_word() != -1) {  // step 120
      TextValue key = file_key_of_match(block);
      if (count >= store.capacity()) {
        at(220, [&] {
          console.line("OVERFLOW");
          console.program_end({.status = kExitOverflow, .how = RunEnd::Overflow});
        });
      }
      ++count;
      at(230, [&] { store.store_entry(count, key, drive); });
      at(240, [&] { search.FindFile(pattern, block); });  // step 250 goes back to 120
    }
    // What the store held back of the drive's entries: a failure to write them
    // is met at a store, before the next drive's search can fail.
    at(230, [&] { store.write_held(); });
  }
}

}  // namespace dl
