/*
 * Splits a name at its first colon, takes the part before it as a drive or a device, and folds the
 * rest into eight characters of name and three of extension. The folding pads with blanks, so the
 * two parts can be cut apart again at a fixed place. The result starts as Malformed and gets
 * another kind only after the checks for it have passed, so leaving before that reports a bad
 * name.
 */
#include "services/file_name.h"

#include <optional>
#include <string_view>

#include "base/ascii.h"
#include "base/dos_name.h"

namespace dl {
namespace {

constexpr std::string_view kDevices[] = {"KYBD", "SCRN", "LPT1", "LPT2",
                                         "LPT3", "CAS1", "COM1", "COM2"};

std::string blank_filled(std::string_view text, std::size_t width) {
  std::string filled = ascii_upper(text.substr(0, width));
  filled.resize(width, ' ');
  return filled;
}

// The 11-character 8.3 form of a file name; none when it is malformed.
std::optional<std::string> parse_form83(std::string_view name) {
  for (char c : name) {
    if (static_cast<unsigned char>(c) < 0x20) return std::nullopt;
  }
  std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) {
    // A start beyond the end would make substr throw, so it is capped at the length: "ABC" gives
    // an empty rest and three blanks.
    return blank_filled(name, 8) +
           blank_filled(name.substr(std::min<std::size_t>(8, name.size())), 3);
  }
  if (dot == 0 || dot > 8) return std::nullopt;
  return blank_filled(name.substr(0, dot), 8) + blank_filled(name.substr(dot + 1), 3);
}

}  // namespace

ResolvedName resolve_name(const TextValue& name, char current_drive) {
  ResolvedName resolved;
  std::string_view text(name);
  std::size_t colon = text.find(':');
  std::string_view file_name = text;
  if (colon != std::string_view::npos) {
    std::string prefix = ascii_upper(text.substr(0, colon));
    file_name = text.substr(colon + 1);
    if (prefix.size() == 1) {
      if (prefix[0] < 'A' || prefix[0] > 'Y') return resolved;
      resolved.drive = prefix[0];
    } else {
      // An empty prefix, as in ":X", also comes here and matches no device.
      bool known = false;
      for (std::string_view device : kDevices) known = known || prefix == device;
      if (!known || !parse_form83(file_name)) return resolved;
      resolved.kind = ResolvedName::Kind::Device;
      resolved.device = prefix;
      return resolved;
    }
  } else {
    resolved.drive = current_drive;
  }
  std::optional<std::string> form83 = parse_form83(file_name);
  if (!form83) {
    resolved.drive = 0;
    return resolved;
  }
  resolved.kind = ResolvedName::Kind::DiskFile;
  resolved.dos_name = dos_name_of_fields(std::string_view(*form83).substr(0, 8),
                                         std::string_view(*form83).substr(8));
  return resolved;
}

}  // namespace dl
