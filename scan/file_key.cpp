#include "scan/file_key.h"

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
  auto without_trailing_blanks = [](std::string part) {
    part.erase(part.find_last_not_of(' ') + 1);
    return part;
  };
  std::string name = without_trailing_blanks(key.substr(0, 8));
  std::string extension = key.size() > 9 ? without_trailing_blanks(key.substr(9, 3)) : "";
  return extension.empty() ? name : name + "." + extension;
}

}  // namespace dl
