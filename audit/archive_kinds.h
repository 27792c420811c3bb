// What is an archive without asking the library: the extensions of archives,
// and the formats of old boards that the library does not read, known by their
// first bytes.
//
// An archive's extension (has_archive_extension), from the key's columns 10-12:
//   "FILE     ZIP", "FILE     zip", "FILE     7Z ", "FILE     TGZ" => yes
//   ZIP ARJ ARC LZH LHA RAR ZOO PAK 7Z CAB GZ TGZ                  => yes
//   "FILE     EXE", "FILE     ZI ", "ZIP         ", "FILE"         => no
//
// Formats the library does not read (unread_format), from the first bytes:
//   60 EA, then a basic header of 1 to 2600 bytes               => "ARJ"
//   1A, a method 1-9, then a name of 1-12 characters and NUL     => "ARC"
//   1A, a method 10-11 (crunched, distilled), name as for ARC    => "PAK"
//   "ZOO " at 0, DC A7 C4 FD at 20                                => "ZOO"
//   anything else, a text file that starts with 1A included      => none
//
// A ZIP's end (holds_zip_end), which the library does not ask for when it
// reads a ZIP from its start: the end of central directory record, "PK" 05 06,
// in the last kZipEndBytes of the file (its 22 bytes and a comment of up to
// 65535). Without it, no ZIP tool finds the archive's members.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "base/text_value.h"

namespace dl {

// The bytes unread_format() looks at; fewer are fine.
constexpr std::size_t kSignatureBytes = 32;

bool has_archive_extension(const TextValue& key);

std::optional<std::string> unread_format(const std::uint8_t* bytes, std::size_t count);

constexpr std::size_t kZipEndBytes = 22 + 65535;

// `bytes` are the file's last bytes, kZipEndBytes or all of a shorter file.
bool holds_zip_end(const std::uint8_t* bytes, std::size_t count);

}  // namespace dl
