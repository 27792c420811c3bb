// The options beyond the dialogue. All are off unless asked for; then the run
// is the program's own, byte for byte.
#pragma once

#include "audit/content_check.h"

namespace dl {

struct AreasFile;

struct RunOptions {
  bool fold_case = false;  // --fold-case: listing keys looked up in upper case
  bool unseen = false;     // --unseen: report what no drive shows, after the final pass
  // --strict: a listing that could not be opened, or whose lines end in a lone
  // LF read as a character, fails a normal end
  bool strict = false;
  bool unix_lines = false;  // --unix-lines: a lone LF ends a listing line too
  ContentChecks content{};  // --same-content, --empty: a step after the final pass
  bool archives = false;    // --archives: a step after the content checks
  // --areas: the file areas audited in place of the drives' listings, as the
  // areas file names them; null without the option.
  const AreasFile* areas = nullptr;
  bool global_names = false;  // --global-names: with --areas, a name is the board's
};

}  // namespace dl
