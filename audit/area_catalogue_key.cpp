#include "audit/area_catalogue_key.h"

#include <algorithm>
#include <cassert>
#include <cstdio>

namespace dl {

int area_catalogue_width(int longest_key) { return kAreaDigits + std::max(longest_key, 12); }

std::optional<TextValue> area_catalogue_key(int area, const TextValue& key, int width) {
  assert(area >= 1 && area <= kMostAreas);
  if (kAreaDigits + static_cast<int>(key.size()) > width) return std::nullopt;
  char digits[kAreaDigits + 1];
  std::snprintf(digits, sizeof digits, "%05d", area);
  TextValue catalogue_key(digits, kAreaDigits);
  catalogue_key += key;
  catalogue_key.resize(static_cast<std::size_t>(width), '\0');
  return catalogue_key;
}

AreaFileKey split_area_catalogue_key(const TextValue& catalogue_key) {
  AreaFileKey split;
  std::size_t digits = std::min<std::size_t>(catalogue_key.size(), kAreaDigits);
  for (std::size_t i = 0; i < digits; ++i) split.area = split.area * 10 + (catalogue_key[i] - '0');
  std::size_t end = catalogue_key.find('\0', digits);
  split.key = catalogue_key.substr(digits, end == TextValue::npos ? TextValue::npos : end - digits);
  return split;
}

}  // namespace dl
