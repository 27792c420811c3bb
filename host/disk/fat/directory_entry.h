// One 32-byte entry of a FAT directory, and what kind of entry it is.
//
// The first byte of the name marks an entry: 0x00 ends the directory (nothing
// after it counts), 0xE5 is a deleted entry, and 0x05 stands for a name that
// really begins with 0xE5. Attributes: 0x01 read-only, 0x02 hidden, 0x04
// system, 0x08 volume label, 0x10 directory, 0x20 archive; 0x0F in the low six
// bits is a piece of a long name.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "host/disk/fat/boot_sector.h"

namespace dl::host::fat {

constexpr std::size_t kEntryBytes = 32;

enum class EntryKind { End, Deleted, LongName, VolumeLabel, Directory, File };

struct DirectoryEntry {
  EntryKind kind = EntryKind::End;
  std::array<std::uint8_t, 11> name{};  // as stored, a leading 0x05 already 0xE5
  std::uint8_t attributes = 0;
  std::uint32_t first_cluster = 0;  // the high half counts on FAT32 only
  std::uint32_t size = 0;
  // The day of the last write: bits 15-9 the year from 1980, 8-5 the month,
  // 4-0 the day; 0 when the system that wrote it kept none.
  std::uint16_t date = 0;
};

DirectoryEntry decode_entry(const std::uint8_t* bytes, FatType type);

// A file that a directory search for ordinary files returns: neither hidden
// nor system (read-only and archive files are ordinary).
bool is_ordinary_file(const DirectoryEntry& entry);

// The name as DOS shows it: the name without its trailing blanks, then "."
// and the extension without its trailing blanks when there is one. Every
// other byte stays as stored.
//   "README  TXT" => "README.TXT"   "DIR01      " => "DIR01"   "A B     C  " => "A B.C"
std::string dos_name_of(const DirectoryEntry& entry);

}  // namespace dl::host::fat
