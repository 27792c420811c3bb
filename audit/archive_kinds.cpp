/*
 * Recognises archives from a catalogue key or from bytes the caller has read, keeping no state and
 * opening nothing. The reader asks unread_format only when the library found no archive, and
 * holds_zip_end only after a whole reading of a ZIP without damage. The byte tests check the count
 * before they index, so short input gives none or false.
 */
#include "audit/archive_kinds.h"

#include <array>
#include <string_view>

#include "base/ascii.h"

namespace dl {
namespace {

constexpr std::array<std::string_view, 12> kArchiveExtensions = {
    "ZIP", "ARJ", "ARC", "LZH", "LHA", "RAR", "ZOO", "PAK", "7Z", "CAB", "GZ", "TGZ"};

// An ARC or PAK header: 1A, the method, then the member's name in 13 bytes,
// NUL-terminated, and its sizes and date after it.
std::optional<std::string> arc_family(const std::uint8_t* bytes, std::size_t count) {
  constexpr std::size_t kName = 2;
  constexpr std::size_t kNameBytes = 13;
  if (count < kName + kNameBytes || bytes[0] != 0x1a) return std::nullopt;
  const int method = bytes[1];
  if (method < 1 || method > 11) return std::nullopt;
  std::size_t length = 0;
  while (length < kNameBytes && bytes[kName + length] != 0) {
    if (bytes[kName + length] <= ' ' || bytes[kName + length] == 0x7f) return std::nullopt;
    ++length;
  }
  // Thirteen bytes without a NUL are no name, and neither is a NUL at once.
  if (length == 0 || length == kNameBytes) return std::nullopt;
  return method <= 9 ? "ARC" : "PAK";
}

}  // namespace

bool has_archive_extension(const TextValue& key) {
  if (key.size() != 12) return false;
  std::string extension = ascii_upper(std::string_view(key).substr(9));
  while (!extension.empty() && extension.back() == ' ') extension.pop_back();
  for (std::string_view known : kArchiveExtensions) {
    if (extension == known) return true;
  }
  return false;
}

std::optional<std::string> unread_format(const std::uint8_t* bytes, std::size_t count) {
  if (count >= 4 && bytes[0] == 0x60 && bytes[1] == 0xea) {
    // Low byte first: 28 0A is 2600 and passes, 29 0A is 2601 and does not.
    const unsigned header = bytes[2] | (bytes[3] << 8);
    if (header >= 1 && header <= 2600) return "ARJ";
  }
  if (count >= 24 && std::string_view(reinterpret_cast<const char*>(bytes), 4) == "ZOO " &&
      bytes[20] == 0xdc && bytes[21] == 0xa7 && bytes[22] == 0xc4 && bytes[23] == 0xfd) {
    return "ZOO";
  }
  return arc_family(bytes, count);
}

bool holds_zip_end(const std::uint8_t* bytes, std::size_t count) {
  constexpr std::size_t kRecord = 22;
  if (count < kRecord) return false;
  // The start is one too high because the test lowers it before the body runs: with 22 bytes, only
  // offset 0 is tried.
  for (std::size_t at = count - kRecord + 1; at-- > 0;) {
    if (bytes[at] == 'P' && bytes[at + 1] == 'K' && bytes[at + 2] == 5 && bytes[at + 3] == 6) {
      return true;
    }
  }
  return false;
}

}  // namespace dl
