#include "audit/area_key.h"

#include <algorithm>

#include "base/dos_name.h"

namespace dl {

TextValue area_key(std::string_view name) {
  // Most names of a board are 8.3 names: their key is made in place, and a
  // name too long for one is never looked at as one.
  if (name.size() <= kLongestDosName && is_dos_name(name)) {
    TextValue key(12, ' ');
    const std::size_t dot = std::min(name.find('.'), name.size());
    name.copy(key.data(), dot);
    if (dot < name.size()) name.substr(dot + 1).copy(key.data() + 9, 3);
    return key;
  }
  if (name.find(' ') == std::string_view::npos && !name.starts_with('"')) return TextValue(name);
  TextValue quoted = "\"";
  quoted += name;
  quoted += '"';
  return quoted;
}

std::string name_of_area_key(const TextValue& key) {
  if (key.size() >= 2 && key.front() == '"' && key.back() == '"') {
    return key.substr(1, key.size() - 2);
  }
  // Only a 12-column key has a blank at column 9; an unquoted name has none.
  if (key.size() == 12 && key[8] == ' ') {
    std::string_view columns(key);
    return dos_name_of_fields(columns.substr(0, 8), columns.substr(9, 3));
  }
  return key;
}

TextValue shown_key(const TextValue& key) {
  TextValue shown = key;
  for (char& c : shown) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127) c = '?';
  }
  return shown;
}

}  // namespace dl
