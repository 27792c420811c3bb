#include "scan/dos_pattern.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "base/ascii.h"

namespace dl {
namespace {

// Characters a file spec may not hold.
bool refused(unsigned char c) {
  return c <= 0x20 || c == 0x7F || std::strchr("\"+,/:;<=>[\\]|", c) != nullptr;
}

// Fills one field of `width` from `part`: a '*' fills the rest with '?', the
// field is cut at its width and blank-filled. What follows a '*' is not used,
// but a character that no pattern may hold makes it invalid there too.
bool fill_field(const std::string& part, std::size_t width, std::string& out) {
  for (char c : part) {
    if (refused(static_cast<unsigned char>(c))) return false;
  }
  std::string field;
  for (char c : part) {
    if (c == '*') {
      while (field.size() < width) field += '?';
      break;
    }
    if (field.size() < width) field += static_cast<char>(ascii_upper(c));
  }
  field.resize(width, ' ');
  out += field;
  return true;
}

}  // namespace

std::optional<DosPattern> parse_dos_pattern(const std::string& file_spec, char current_drive) {
  std::string text = file_spec.substr(0, file_spec.find('\0'));
  DosPattern pattern{current_drive, {}};
  std::size_t colon = text.find(':');
  if (colon != std::string::npos) {
    if (colon != 1) return std::nullopt;
    char letter = static_cast<char>(ascii_upper(text[0]));
    if (letter < 'A' || letter > 'Z') return std::nullopt;
    pattern.drive = letter;
    text = text.substr(2);
  }
  std::size_t dot = text.find('.');
  std::string name = text.substr(0, dot);
  std::string extension = dot == std::string::npos ? "" : text.substr(dot + 1);
  if (name.empty() || extension.find('.') != std::string::npos) return std::nullopt;
  if (!fill_field(name, 8, pattern.form83) || !fill_field(extension, 3, pattern.form83)) {
    return std::nullopt;
  }
  return pattern;
}

bool matches(const DosPattern& pattern, const std::string& dos_name) {
  // The name's 8.3 form is looked at where it stands, without making it.
  std::size_t dot = dos_name.find('.');
  std::size_t name_end = std::min(dot, dos_name.size());
  for (std::size_t i = 0; i < 11; ++i) {
    std::size_t at = i < 8 ? i : dot + 1 + (i - 8);
    bool inside = i < 8 ? i < name_end : dot != std::string::npos && at < dos_name.size();
    char c = inside ? dos_name[at] : ' ';
    if (pattern.form83[i] != '?' && pattern.form83[i] != c) return false;
  }
  return true;
}

}  // namespace dl
