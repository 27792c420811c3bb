#include "scan/file_key.h"

#include "base/dos_name.h"
#include "base/failure.h"

namespace dl {

TextValue file_key_of_match(const SearchBlock& block) {
  TextValue key;  // step 130
  for (int offset = SearchBlock::kNameOffset; offset < SearchBlock::kNameOffset + 14; ++offset) {
    int byte = block.bytes[offset];
    if (byte == 0) {
      at(180, [&] { key = join(key, blank_run(12 - length(key))); });
      break;
    }
    at(190, [&] {
      if (byte == '.') {
        key = join(key, blank_run(9 - length(key)));
      } else {
        // The character joins the key in place: a key has at most 14, and
        // every file of every drive passes through here.
        key.push_back(static_cast<char>(byte));
      }
    });
  }
  return key;
}

std::string dos_name_of_key(const TextValue& key) {
  std::string_view columns(key);
  return dos_name_of_fields(columns.substr(0, 8),
                            columns.size() > 9 ? columns.substr(9, 3) : std::string_view());
}

}  // namespace dl
