/*
 * One pass from left to right cuts out the value and notes where it stops, so a single test of the
 * remainder settles both forms.
 */
#include "services/reply_rules.h"

namespace dl {

std::optional<TextValue> reply_value(const TextValue& line) {
  std::size_t at = line.find_first_not_of(' ');
  if (at == TextValue::npos) return TextValue();

  TextValue value;
  std::size_t rest;
  if (line[at] == '"') {
    std::size_t closing = line.find('"', at + 1);
    if (closing == TextValue::npos) return line.substr(at + 1);
    value = line.substr(at + 1, closing - at - 1);
    rest = closing + 1;
  } else {
    std::size_t comma = line.find(',', at);
    std::size_t end = comma == TextValue::npos ? line.size() : comma;
    std::size_t stop = end;
    while (stop > at && line[stop - 1] == ' ') --stop;
    value = line.substr(at, stop - at);
    rest = end;
  }
  // For C,D the remainder starts at the comma itself, which is no blank, so the line is refused.
  if (line.find_first_not_of(' ', rest) != TextValue::npos) return std::nullopt;
  return value;
}

}  // namespace dl
