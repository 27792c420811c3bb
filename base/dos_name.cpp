#include "base/dos_name.h"

#include <cstddef>

#include "base/ascii.h"

namespace dl {
namespace {

bool is_name_character(unsigned char c) {
  if (c < 0x21 || c > 0x7E) return false;
  // A switch, not a search of the list: every name of every drive listing
  // passes through here.
  switch (c) {
    case '"':
    case '*':
    case '+':
    case ',':
    case '/':
    case ':':
    case ';':
    case '<':
    case '=':
    case '>':
    case '?':
    case '[':
    case '\\':
    case ']':
    case '|': return false;
    default: return true;
  }
}

}  // namespace

bool is_dos_name(std::string_view name) {
  // One pass: the names of every drive listing are checked here.
  std::size_t base = 0;
  std::size_t extension = 0;
  bool dot = false;
  for (char c : name) {
    if (c == '.') {
      if (dot) return false;
      dot = true;
    } else if (!is_name_character(static_cast<unsigned char>(c))) {
      return false;
    } else if (dot) {
      if (++extension > 3) return false;
    } else if (++base > 8) {
      return false;
    }
  }
  return base > 0 && (!dot || extension > 0);
}

std::string dos_name_of_fields(std::string_view name, std::string_view extension) {
  auto without_trailing_blanks = [](std::string_view field) {
    std::size_t end = field.find_last_not_of(' ');
    return field.substr(0, end == std::string_view::npos ? 0 : end + 1);
  };
  std::string dos_name(without_trailing_blanks(name));
  std::string_view kept = without_trailing_blanks(extension);
  if (!kept.empty()) {
    dos_name += '.';
    dos_name += kept;
  }
  return dos_name;
}

std::optional<std::string> dos_name_of_host_entry(std::string_view host_name) {
  char folded[kLongestDosName];
  std::size_t length = fold_host_entry(host_name, folded);
  if (length == 0) return std::nullopt;
  return std::string(folded, length);
}

std::size_t fold_host_entry(std::string_view host_name, char (&folded)[kLongestDosName]) {
  // A longer name is no 8.3 name, folded or not.
  if (host_name.size() > kLongestDosName) return 0;
  for (std::size_t i = 0; i < host_name.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(host_name[i]);
    folded[i] = static_cast<char>(ascii_upper(c));
  }
  if (!is_dos_name(std::string_view(folded, host_name.size()))) return 0;
  return host_name.size();
}

}  // namespace dl
