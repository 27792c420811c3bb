#include "catalogue/disk_catalogue.h"

#include "base/failure.h"
#include "services/channels.h"

namespace dl {

DiskCatalogue::DiskCatalogue(Channels& channels) : channels_(channels) {}

void DiskCatalogue::open() {
  at(25, [&] { channels_.open(kChannel, ChannelMode::Records, "BBS.TMP", 13); });
  opened_ = true;
  at(26, [&] { channels_.declare_fields(kChannel, {12, 1}); });
}

void DiskCatalogue::store_entry(int position, const TextValue& key, const TextValue& drive) {
  channels_.assign_field(kChannel, 0, key);
  channels_.assign_field(kChannel, 1, drive);
  channels_.write_record(kChannel, position);
}

CatalogueEntry DiskCatalogue::read_entry(int position) {
  channels_.read_record(kChannel, position);
  return {channels_.field(kChannel, 0), channels_.field(kChannel, 1)};
}

}  // namespace dl
