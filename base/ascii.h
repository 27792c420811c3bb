// ASCII case, the one folding the program knows: letters a-z become A-Z and
// every other byte, 128-255 included, stays as it is.
//   "dir01.txt" => "DIR01.TXT"   "\xe4a" => "\xe4A"
#pragma once

#include <string>
#include <string_view>

namespace dl {

constexpr int ascii_upper(int c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; }

inline std::string ascii_upper(std::string_view text) {
  std::string folded(text);
  for (char& c : folded) c = static_cast<char>(ascii_upper(static_cast<unsigned char>(c)));
  return folded;
}

}  // namespace dl
