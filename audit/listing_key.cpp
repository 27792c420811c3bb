#include "audit/listing_key.h"

#include "base/failure.h"

namespace dl {

bool names_a_file(const TextValue& line) {
  if (!at(1210, [&] { return length(line) != 0; })) return false;
  return at(1220, [&] {
    TextValue first = leftmost(line, 1);
    return !greater(first, character_of_code(127)) && compare(first, "*") != Order::Equal &&
           compare(first, " ") != Order::Equal;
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
  return at(1310, [&] { return join(join(name, blank_run(1)), extension); });
}

}  // namespace dl
