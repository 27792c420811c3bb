// How a file of an area stands in the catalogue (--areas): its area's number
// in five digits, then its key (area_key.h), filled with bytes of code 0 to
// the run's one key width. The catalogue then orders the files by area and, in
// each area, by key, as the text order of its keys does; and a name listed in
// an area, made into the same form, finds that area's file alone.
//   (3, "MODEM    DOC", 20) => "00003MODEM    DOC\0\0\0"
//   (12, "a", 8)            => "00012a\0\0"
// No name on disk holds a byte of code 0, so the fill never makes two keys
// equal; a key too long for the width is no key of the catalogue.
#pragma once

#include <optional>

#include "base/text_value.h"

namespace dl {

// Areas are numbered 1 to this, and their number is the directory tag of the
// files they list.
constexpr int kMostAreas = 32767;
constexpr int kAreaDigits = 5;

// The width that holds every key up to `longest_key` bytes; never less than a
// drive's 12-column key.
int area_catalogue_width(int longest_key);

// None when the key is longer than the width leaves room for.
std::optional<TextValue> area_catalogue_key(int area, const TextValue& key, int width);
// The same into `catalogue_key`, whose room is kept; false for a key too long.
bool area_catalogue_key_into(int area, const TextValue& key, int width, TextValue& catalogue_key);

struct AreaFileKey {
  int area = 0;
  TextValue key{};
};

AreaFileKey split_area_catalogue_key(const TextValue& catalogue_key);

}  // namespace dl
