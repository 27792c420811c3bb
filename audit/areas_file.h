// The areas file of --areas FILE: the board's file areas, one a line, each a
// directory with a listing of its own.
//
//   # comment                       a line whose first non-blank is "#", and
//                                   a blank line, say nothing
//   PATH [LISTING [FORMAT]]         an area; areas are numbered from 1 in order
//   IGNORE NAME...                  names never reported as unlisted, in any
//                                   area, matched in any case
//
// Fields are split on blanks and tabs; a field may be "quoted" (no escapes),
// and a quote must then end its field. Unquoted, IGNORE is the keyword.
//
// PATH is the area's directory: relative to the areas file's directory, or
// absolute, or L:\DIR\SUB on a drive letter mapped to a host directory. "\"
// separates as "/" does. On disk each component is taken as it is written,
// else as its one match in ASCII case (a board copied from DOS keeps its
// paths in upper case; its disk may not).
//
// LISTING is the area's listing, FILES.BBS by default, a name in the area
// found the same way; a LISTING with a separator or a drive is resolved as
// PATH is (a listing kept outside its area). FORMAT is auto, plain, pcb,
// bytes or descript (listing_format.h), auto by default.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "audit/listing_format.h"

namespace dl {

namespace host {
class DriveMap;
}

// Where a PATH leads: a host directory to start from, and the components to
// find below it, one after the other.
struct AreaPlace {
  std::string start{};  // the areas file's directory, "/", or a drive's directory
  std::vector<std::string> components{};
};

struct AreaLine {
  int number = 0;
  int line = 0;        // in the areas file, from 1
  std::string path{};  // PATH as written, for the screen
  AreaPlace directory{};
  std::string listing{};  // LISTING as written; "" when not given
  // A LISTING with a separator; otherwise `listing_name` is found in the area.
  std::optional<AreaPlace> listing_place;
  std::string listing_name{};
  ListingFormat format = ListingFormat::Auto;
};

struct AreasFile {
  std::string path{};  // the areas file, as named
  std::vector<AreaLine> areas{};
  std::vector<std::string> ignored{};  // the IGNORE names, in order
};

constexpr std::string_view kDefaultListing = "FILES.BBS";

// Reads `text`, the bytes of the areas file at `path`, against the drives of
// the command line; nothing on disk is asked but what a drive letter is
// mapped to. A malformed file gives a one-line message naming its line.
std::optional<std::string> parse_areas_file(std::string_view text, const std::string& path,
                                            const host::DriveMap& drives, AreasFile& areas);

}  // namespace dl
