// The key of a file of an area (--areas), made alike from a name on disk and
// from a name in a listing, so that the two meet when they are equal: the
// 12-column FileKey for an 8.3 name, as the drives' files have, and any other
// name as it is, in quotes when it holds a blank or starts with one, so that
// no such key is ever a 12-column key. Case is kept.
//   "MODEM.DOC" => "MODEM    DOC"       "readme.txt" => "readme   txt"
//   "README"    => "README      "       "A.B"        => "A        B  "
//   "Long-Name.tar.gz" => "Long-Name.tar.gz"   "ABCDEFGHI.TXT" => "ABCDEFGHI.TXT"
//   "my file.zip" => "\"my file.zip\""        "\"q\"" => "\"\"q\"\""
//   ".profile" => ".profile"   "X." => "X."   "" => ""
#pragma once

#include <string>
#include <string_view>

#include "base/text_value.h"

namespace dl {

TextValue area_key(std::string_view name);

// The name a key was made from: area_key's inverse.
//   "MODEM    DOC" => "MODEM.DOC"   "\"my file.zip\"" => "my file.zip"
std::string name_of_area_key(const TextValue& key);

// The key as a report line shows it: every byte below 32, and 127, as "?",
// so that no name can steer a printer or a terminal.
//   "ctl\x01\x1bx" => "ctl??x"   "MODEM    DOC" => "MODEM    DOC"
TextValue shown_key(const TextValue& key);

}  // namespace dl
