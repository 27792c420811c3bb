#include "catalogue/disk_catalogue.h"

#include <cassert>
#include <cstring>

#include "base/failure.h"
#include "services/channels.h"
#include "services/record_file.h"

namespace dl {
namespace {

// A field's bytes into a text that keeps its storage (an entry's 12-byte key
// fits a text's own room, so nothing is allocated). Called with the declared
// width, known here, the copy comes down to a few moves.
inline void copy_field(std::string_view field, std::size_t width, TextValue& text) {
  assert(field.size() == width);
  guard_memory(kOutOfStringSpace, [&] { text.resize(width); });
  std::memcpy(text.data(), field.data(), width);
}

}  // namespace

DiskCatalogue::DiskCatalogue(Channels& channels) : channels_(channels) {}

void DiskCatalogue::open(int key_width) {
  key_width_ = key_width;
  at(25,
     [&] { channels_.open(kChannel, ChannelMode::Records, kFileName, key_width + kDriveWidth); });
  opened_ = true;
  at(26, [&] {
    channels_.declare_fields(kChannel, {key_width, kDriveWidth});
    channels_.hold_appended_records(kChannel);
    key_field_ = channels_.field_bytes(kChannel, 0);
    drive_field_ = channels_.field_bytes(kChannel, 1);
  });
}

void DiskCatalogue::remove() {
  try {
    channels_.delete_file(kFileName);
  } catch (const Failure& failure) {
    if (failure.code != kFileNotFound) throw;
  }
}

void DiskCatalogue::store_entry(int position, const TextValue& key, const TextValue& drive) {
  if (key_width_ == kKeyWidth && key.size() == kKeyWidth && drive.size() == kDriveWidth) {
    std::uint8_t record[kRecordLength];
    std::memcpy(record, key.data(), kKeyWidth);
    record[kKeyWidth] = static_cast<std::uint8_t>(drive[0]);
    RecordFile* records = channels_.records_of(kChannel);
    if (records != nullptr && records->write_mapped(position, record, kRecordLength)) return;
    channels_.write_record_from(kChannel, position, record);
    return;
  }
  store_through_channel(position, key, drive);
}

void DiskCatalogue::store_through_channel(int position, const TextValue& key,
                                          const TextValue& drive) {
  channels_.assign_field(kChannel, 0, key);
  channels_.assign_field(kChannel, 1, drive);
  channels_.write_record(kChannel, position);
}

void DiskCatalogue::write_held() { channels_.write_held_records(kChannel); }

void DiskCatalogue::read_entry(int position, CatalogueEntry& entry) {
  if (key_width_ == kKeyWidth) {
    std::uint8_t record[kRecordLength];
    RecordFile* records = channels_.records_of(kChannel);
    if (records != nullptr && records->read_mapped(position, record, kRecordLength)) {
      // Texts of these widths keep their bytes in their own room: no
      // allocation can fail here.
      if (entry.key.size() != kKeyWidth) entry.key.resize(kKeyWidth);
      if (entry.drive.size() != kDriveWidth) entry.drive.resize(kDriveWidth);
      std::memcpy(entry.key.data(), record, kKeyWidth);
      entry.drive[0] = static_cast<char>(record[kKeyWidth]);
      return;
    }
  }
  read_through_channel(position, entry);
}

void DiskCatalogue::read_through_channel(int position, CatalogueEntry& entry) {
  channels_.read_record(kChannel, position);
  // The read raised unless channel 2 is open, and it is the channel that
  // open() bound the fields of: the work file is opened once.
  assert(channels_.field_bytes(kChannel, 0).data() == key_field_.data());
  if (key_width_ == kKeyWidth) {
    copy_field(key_field_, kKeyWidth, entry.key);
  } else {
    copy_field(key_field_, static_cast<std::size_t>(key_width_), entry.key);
  }
  copy_field(drive_field_, kDriveWidth, entry.drive);
}

}  // namespace dl
