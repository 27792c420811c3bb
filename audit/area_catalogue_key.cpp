/*
 * Builds a catalogue key in one fixed-width buffer and splits it again by position, the key ending
 * at the first zero byte after the digits.
 */
#include "audit/area_catalogue_key.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace dl {

int area_catalogue_width(int longest_key) { return kAreaDigits + std::max(longest_key, 12); }

std::optional<TextValue> area_catalogue_key(int area, const TextValue& key, int width) {
  TextValue catalogue_key;
  if (!area_catalogue_key_into(area, key, width, catalogue_key)) return std::nullopt;
  return catalogue_key;
}

bool area_catalogue_key_into(int area, const TextValue& key, int width, TextValue& catalogue_key) {
  assert(area >= 1 && area <= kMostAreas);
  // Tested before the resize, so a key too long leaves the caller's value untouched; an exact fit
  // gets no fill.
  if (kAreaDigits + static_cast<int>(key.size()) > width) return false;
  // Every byte is written below: the digits, the key, the fill.
  catalogue_key.resize(static_cast<std::size_t>(width));
  char* bytes = catalogue_key.data();
  // Written from the last digit back, so unused places become zeros: 12 gives 2, 1, 0, 0, 0, read
  // as "00012".
  for (int digit = kAreaDigits - 1; digit >= 0; --digit, area /= 10) {
    bytes[digit] = static_cast<char>('0' + area % 10);
  }
  std::memcpy(bytes + kAreaDigits, key.data(), key.size());
  std::memset(bytes + kAreaDigits + key.size(), 0, catalogue_key.size() - kAreaDigits - key.size());
  return true;
}

AreaFileKey split_area_catalogue_key(const TextValue& catalogue_key) {
  AreaFileKey split;
  std::size_t digits = std::min<std::size_t>(catalogue_key.size(), kAreaDigits);
  for (std::size_t i = 0; i < digits; ++i) split.area = split.area * 10 + (catalogue_key[i] - '0');
  // A key that fills the width has no zero byte after it; everything past the digits is then the
  // key.
  std::size_t end = catalogue_key.find('\0', digits);
  split.key = catalogue_key.substr(digits, end == TextValue::npos ? TextValue::npos : end - digits);
  return split;
}

}  // namespace dl
