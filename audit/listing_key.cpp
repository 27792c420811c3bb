#include "audit/listing_key.h"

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

TextValue listing_key(const TextValue& line) {
  TextValue columns = at(1230, [&] { return leftmost(line, 12); });
  int dot = at(1240, [&] { return position_of(columns, "."); });
  TextValue name;
  TextValue extension;
  if (dot != 0) {
    at(1280, [&] { name = leftmost(columns, dot - 1); });
    // A name longer than 8 stays as it is: listing text must not stop the audit.
    at(1290, [&] {
      if (length(name) < 8) name = join(name, blank_run(8 - length(name)));
    });
    at(1300, [&] { extension = middle(columns, dot + 1, 3); });
  } else {
    at(1250, [&] { name = leftmost(line, 8); });
    at(1260, [&] { extension = middle(line, 10, 3); });
  }
  return at(1310, [&] {
    TextValue key = std::move(name);
    key += ' ';
    key += extension;
    return key;
  });
}

}  // namespace dl
