/*
 * Decodes one raw 32-byte directory entry and classifies it from its first name byte and its
 * attributes. The kind is settled on the raw bytes before the name is corrected, and the two
 * helpers after that work on the decoded entry alone. Nothing here checks the cluster or the size
 * against the volume.
 */
#include "host/disk/fat/directory_entry.h"

#include <algorithm>
#include <string_view>

#include "base/dos_name.h"
#include "host/disk/fat/little_endian.h"

namespace dl::host::fat {
namespace {

constexpr std::uint8_t kEndByte = 0x00;
constexpr std::uint8_t kDeletedByte = 0xE5;
constexpr std::uint8_t kStandsForE5 = 0x05;

constexpr std::uint8_t kHidden = 0x02;
constexpr std::uint8_t kSystem = 0x04;
constexpr std::uint8_t kVolumeLabel = 0x08;
constexpr std::uint8_t kDirectory = 0x10;
constexpr std::uint8_t kLongNameMask = 0x3F;
constexpr std::uint8_t kLongName = 0x0F;

// The order decides: an end or deleted mark outranks the attributes, and the long-name test must
// precede the volume-label test, because 0x0F contains the 0x08 bit.
EntryKind kind_of(const std::uint8_t* bytes) {
  if (bytes[0] == kEndByte) return EntryKind::End;
  if (bytes[0] == kDeletedByte) return EntryKind::Deleted;
  const std::uint8_t attributes = bytes[11];
  if ((attributes & kLongNameMask) == kLongName) return EntryKind::LongName;
  if ((attributes & kVolumeLabel) != 0) return EntryKind::VolumeLabel;
  if ((attributes & kDirectory) != 0) return EntryKind::Directory;
  return EntryKind::File;
}

}  // namespace

DirectoryEntry decode_entry(const std::uint8_t* bytes, FatType type) {
  DirectoryEntry entry;
  entry.kind = kind_of(bytes);
  std::copy(bytes, bytes + entry.name.size(), entry.name.begin());
  // Done after kind_of has seen the stored byte; the other way round, a live file whose name
  // begins with 0xE5 would be taken as deleted.
  if (entry.name[0] == kStandsForE5) entry.name[0] = kDeletedByte;
  entry.attributes = bytes[11];
  entry.first_cluster = u16(bytes, 26);
  if (type == FatType::Fat32) entry.first_cluster |= u16(bytes, 20) << 16;
  entry.date = static_cast<std::uint16_t>(u16(bytes, 24));
  entry.size = u32(bytes, 28);
  return entry;
}

bool is_ordinary_file(const DirectoryEntry& entry) {
  return entry.kind == EntryKind::File && (entry.attributes & (kHidden | kSystem)) == 0;
}

std::string dos_name_of(const DirectoryEntry& entry) {
  const std::string_view fields(reinterpret_cast<const char*>(entry.name.data()), 11);
  return dos_name_of_fields(fields.substr(0, 8), fields.substr(8, 3));
}

}  // namespace dl::host::fat
