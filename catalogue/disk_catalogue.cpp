#include "catalogue/disk_catalogue.h"

#include <cassert>
#include <cstring>
#include <new>

#include "base/failure.h"
#include "services/channels.h"

namespace dl {
namespace {

// A field's bytes into a text that keeps its storage (an entry's 12-byte key
// fits a text's own room, so nothing is allocated). The width is the
// declared one, known here, so the copy is a few moves.
template <std::size_t kWidth>
void copy_field(std::string_view field, TextValue& text) {
  assert(field.size() == kWidth);
  try {
    text.resize(kWidth);
  } catch (const std::bad_alloc&) {
    raise(14);
  }
  std::memcpy(text.data(), field.data(), kWidth);
}

}  // namespace

DiskCatalogue::DiskCatalogue(Channels& channels) : channels_(channels) {}

void DiskCatalogue::open() {
  at(25, [&] { channels_.open(kChannel, ChannelMode::Records, "BBS.TMP", kRecordLength); });
  at(26, [&] {
    channels_.declare_fields(kChannel, {kKeyWidth, kDriveWidth});
    key_field_ = channels_.field_bytes(kChannel, 0);
    drive_field_ = channels_.field_bytes(kChannel, 1);
  });
}

void DiskCatalogue::store_entry(int position, const TextValue& key, const TextValue& drive) {
  channels_.assign_field(kChannel, 0, key);
  channels_.assign_field(kChannel, 1, drive);
  channels_.write_record(kChannel, position);
}

void DiskCatalogue::read_entry(int position, CatalogueEntry& entry) {
  channels_.read_record(kChannel, position);
  // The read raised unless channel 2 is open, and it is the channel that
  // open() bound the fields of: the work file is opened once.
  assert(channels_.field_bytes(kChannel, 0).data() == key_field_.data());
  copy_field<kKeyWidth>(key_field_, entry.key);
  copy_field<kDriveWidth>(drive_field_, entry.drive);
}

}  // namespace dl
