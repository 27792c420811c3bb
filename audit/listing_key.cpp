#include "audit/listing_key.h"

#include <algorithm>
#include <utility>

#include "base/failure.h"

namespace dl {

bool names_a_file(const TextValue& line) {
  if (!at(1210, [&] { return length(line) != 0; })) return false;
  return at(1220, [&] {
    // The first character as a code: every line of every listing is asked.
    auto first = static_cast<unsigned char>(line[0]);
    return first <= 127 && first != '*' && first != ' ';
  });
}

namespace {

struct KeyParts {
  TextValue name;
  TextValue extension;
};

// Steps 1280-1300: the name before the dot, blank-filled to 8, and up to 3
// characters after it.
KeyParts dotted_parts(const TextValue& columns, int dot) {
  TextValue name = at(1280, [&] { return leftmost(columns, dot - 1); });
  // A name longer than 8 stays as it is: listing text must not stop the audit.
  name = at(1290, [&] { return join(name, blank_run(std::max(0, 8 - length(name)))); });
  return {std::move(name), at(1300, [&] { return middle(columns, dot + 1, 3); })};
}

// Steps 1250-1260: columns 1-8 and 10-12 of the line as they stand.
KeyParts columnar_parts(const TextValue& line) {
  TextValue name = at(1250, [&] { return leftmost(line, 8); });
  return {std::move(name), at(1260, [&] { return middle(line, 10, 3); })};
}

}  // namespace

TextValue listing_key(const TextValue& line) {
  TextValue columns = at(1230, [&] { return leftmost(line, 12); });
  int dot = at(1240, [&] { return position_of(columns, "."); });
  KeyParts parts = dot != 0 ? dotted_parts(columns, dot) : columnar_parts(line);
  return at(1310, [&] {
    TextValue key = std::move(parts.name);
    key += ' ';
    key += parts.extension;
    return key;
  });
}

void listing_key_into(std::string_view line, TextValue& key) {
  const std::string_view columns = line.substr(0, 12);
  const std::size_t dot = columns.find('.');
  key.clear();
  if (dot != std::string_view::npos) {
    key.append(columns.substr(0, dot));
    if (key.size() < 8) key.append(8 - key.size(), ' ');
    key += ' ';
    key.append(columns.substr(dot + 1, 3));
  } else {
    key.append(line.substr(0, 8));
    key += ' ';
    if (line.size() > 9) key.append(line.substr(9, 3));
  }
}

}  // namespace dl
