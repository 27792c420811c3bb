// The FileKey of a file found by the search.
#pragma once

#include <string>

#include "base/text_value.h"
#include "scan/search_block.h"

namespace dl {

// The FileKey of the match in `block` (steps 130-210): the name left-justified
// in columns 1-8, a blank, the extension in columns 10-12.
//   "COMMAND.COM" => "COMMAND  COM"   "README" => "README      "   "A.B" => "A        B  "
TextValue file_key_of_match(const SearchBlock& block);

// The DOS name a FileKey was built from: columns 1-8 and 10-12 without their
// trailing blanks, joined by a dot when there is an extension.
//   "COMMAND  COM" => "COMMAND.COM"   "README      " => "README"   "A        B  " => "A.B"
std::string dos_name_of_key(const TextValue& key);

}  // namespace dl
