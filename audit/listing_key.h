// The key a naming line of a listing gives (steps 1230-1310), decided on the
// line's first 12 columns:
//   dotted    "MODEM.DOC   4096 notes"  => "MODEM    DOC"
//             "A.B         12 notes"    => "A        B  "
//             "MODEM.C"                 => "MODEM    C"    (the extension is not blank-filled)
//             "ABCDEFGHI.TX"            => "ABCDEFGHI TX"  (a name past 8 is kept whole)
//   columnar  "MODEM    DOC 4096 notes" => "MODEM    DOC"
//             "README"                  => "README "
#pragma once

#include <string_view>

#include "base/text_value.h"

namespace dl {

// Whether a line of a listing's body names a file (steps 1210-1220): not an
// empty line, nor one starting with a blank, "*" or a code above 127.
bool names_a_file(const TextValue& line);

TextValue listing_key(const TextValue& line);
// The same key into `key`, made in place rather than by the steps' texts: for
// the fix plan, which asks it of every line of every listing once more.
void listing_key_into(std::string_view line, TextValue& key);

}  // namespace dl
