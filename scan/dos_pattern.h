// File specs as the directory search reads them: an optional drive
// letter and colon, then a name and extension that may hold wildcards.
//
//   "C:*.*"   => drive C, "???????????"        any name
//   "C:DIR??" => drive C, "DIR??   " + "   "   DIR, DIR7, DIR12, DIRAB; not DIR123, DIR1.TXT
//   "DIR??"   => the current drive
//   ":*.*", "CD:*.*", " :*.*", "C:A B" => not valid
//   "C:*.*:DIR??", "C:*:DIR??", "C:DIR*/:DIR??" => not valid: a second ':', a '/'
//                                      or '\' anywhere, also after a '*'
//                                      (the download reply "C:*.*" makes the first)
#pragma once

#include <optional>
#include <string>

namespace dl {

struct DosPattern {
  char drive;          // A-Z, upper case; whether it names a drive is the disk's affair
  std::string form83;  // 11 characters, '?' matches any character, blank included
};

// The file spec is the text before the first byte of code 0.
std::optional<DosPattern> parse_dos_pattern(const std::string& file_spec, char current_drive);

bool matches(const DosPattern& pattern, const std::string& dos_name);

}  // namespace dl
