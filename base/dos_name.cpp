#include "base/dos_name.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstring>

#include "base/ascii.h"

namespace dl {
namespace {

constexpr bool is_name_character(unsigned char c) {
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

// Each byte as a DOS name holds it, folded to upper case; 0 for a byte no
// name may hold. A whole directory's names are folded through it.
constexpr std::array<unsigned char, 256> folded_characters() {
  std::array<unsigned char, 256> table{};
  for (int c = 0; c < 256; ++c) {
    const auto folded = static_cast<unsigned char>(ascii_upper(c));
    if (folded == '.' || is_name_character(folded)) table[static_cast<std::size_t>(c)] = folded;
  }
  return table;
}
constexpr std::array<unsigned char, 256> kFoldedCharacters = folded_characters();

// The 8 bytes at `bytes` as a big-endian number, read at once.
std::uint64_t big_endian_word(const unsigned char* bytes) {
  std::uint64_t word = 0;
  std::memcpy(&word, bytes, sizeof word);
  if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
  return word;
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

FoldedName fold_host_entry(const char* host_name) {
  // is_dos_name() on the folded bytes, with the lengths checked at the end.
  unsigned char bytes[16] = {};
  std::uint16_t lower_case = 0;
  std::size_t length = 0;
  std::size_t dot = kLongestDosName;  // where the dot is; none yet
  for (;; ++length) {
    const auto c = static_cast<unsigned char>(host_name[length]);
    if (c == '\0') break;
    if (length == kLongestDosName) return {};
    const unsigned char folded = kFoldedCharacters[c];
    if (folded == 0) return {};
    if (folded == '.') {
      if (dot != kLongestDosName) return {};
      dot = length;
    }
    if (folded != c) lower_case = static_cast<std::uint16_t>(lower_case | 1u << (11 - length));
    bytes[length] = folded;
  }
  const bool fits = dot == kLongestDosName
                        ? length >= 1 && length <= 8
                        : dot >= 1 && dot <= 8 && length - dot >= 2 && length - dot <= 4;
  if (!fits) return {};
  FoldedName name;
  name.dos_name.high = big_endian_word(bytes);
  name.dos_name.low = big_endian_word(bytes + 8);
  name.lower_case = lower_case;
  name.length = length;
  return name;
}

}  // namespace dl
