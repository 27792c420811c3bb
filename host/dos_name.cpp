/*
 * Decides which names count as 8.3 names and folds text to upper case. A host entry is folded
 * first and tested afterwards, so lower-case host names pass and the caller gets the folded form.
 */
#include "host/dos_name.h"

#include <cstddef>

namespace dl::host {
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
  std::size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  // "BBS.ERR" splits into "BBS" and "ERR"; without a dot, substr(0, npos) makes the whole name the
  // base.
  std::string_view extension = dot == std::string_view::npos ? "" : name.substr(dot + 1);
  if (base.empty() || base.size() > 8) return false;
  if (dot != std::string_view::npos && (extension.empty() || extension.size() > 3)) return false;
  for (char c : base) {
    if (!is_name_character(static_cast<unsigned char>(c))) return false;
  }
  for (char c : extension) {
    // The split is at the first dot, so "A.B.C" leaves "B.C", short enough to pass the length
    // test. is_name_character() accepts a dot, hence the separate check.
    if (c == '.' || !is_name_character(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

std::string upper_case(std::string_view text) {
  std::string folded(text);
  for (char& c : folded) {
    // Only ASCII letters change, whatever the locale.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return folded;
}

std::optional<std::string> dos_name_of_host_entry(std::string_view host_name) {
  std::string folded = upper_case(host_name);
  if (!is_dos_name(folded)) return std::nullopt;
  return folded;
}

}  // namespace dl::host
