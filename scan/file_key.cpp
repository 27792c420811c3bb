#include "scan/file_key.h"

#include <algorithm>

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
      TextValue character = character_of_code(byte);
      if (compare(character, ".") == Order::Equal) {
        key = join(key, blank_run(9 - length(key)));
      } else {
        key = join(key, character);
      }
    });
  }
  return key;
}

std::string dos_name_of_key(const TextValue& key) {
  // The scan makes keys of DOS names, which hold no blank.
  std::string name = key.substr(0, std::min<std::size_t>(8, key.size()));
  std::string extension = key.size() > 9 ? key.substr(9, 3) : "";
  name.erase(name.find_last_not_of(' ') + 1);
  extension.erase(extension.find_last_not_of(' ') + 1);
  return extension.empty() ? name : name + "." + extension;
}

}  // namespace dl
