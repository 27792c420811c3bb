// Steps 80-260: every ordinary file of each drive in the drive list becomes a
// catalogue entry, drive by drive in the order typed, files in the order the
// search returns them.
#pragma once

#include "base/text_value.h"
#include "scan/find_file.h"
#include "scan/search_block.h"

namespace dl {

class CatalogueStore;
class Console;
class DirectoryViews;
class ScannedDrives;

// Appends entries count+1, count+2, ... and advances `count`. A file past the
// store's capacity shows "OVERFLOW" and ends the program. With `scanned`,
// what the search saw of each drive beside its files is left there: a listing
// of every entry costs more than one of the visible files, so only a run whose
// options need it asks. What the scan lists of each drive is noted in `views`
// too, and the searches after the scan walk it where the drive's directory is
// as the scan listed it.
void scan_drives(const TextValue& drive_list, FileSearch& search, SearchBlock& block,
                 CatalogueStore& store, int& count, Console& console, ScannedDrives* scanned,
                 DirectoryViews& views);

}  // namespace dl
