// Fuzzes the listing reader the audit uses, with its key builder and the
// lookup: any bytes as a listing, read as the listing rules say and with lone
// LFs as line ends, must end in keys and lookups, never in a failure, a crash
// or a hang. The same bytes as an area's listing (--areas), in every form,
// must give entries with names, on lines in order, and keys that name them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "audit/area_key.h"
#include "audit/area_listing.h"
#include "audit/listing_reader.h"
#include "audit/lookup.h"
#include "base/failure.h"
#include "catalogue/memory_catalogue.h"
#include "services/channels.h"
#include "support/fake_disk.h"

namespace {

void read_as(dl::test::FakeDisk& disk, dl::MemoryCatalogue& store, std::size_t size,
             dl::LoneLineFeed lone) {
  using namespace dl;
  try {
    Channels channels(disk, false, nullptr);
    channels.open(3, ChannelMode::Input, "C:DIR01");
    int last_line = 1;
    read_listing_keys(channels, 3, lone, [&](const TextValue& key, int line_number) {
      if (key.size() > 12 || line_number <= last_line) std::abort();
      if (static_cast<std::size_t>(line_number) > size + 1) std::abort();  // every line reads input
      last_line = line_number;
      LookupResult result = lookup(store, 3, key);
      if (!result.hit) return;
      CatalogueEntry found;
      store.read_entry(result.position, found);
      if (found.key != key) std::abort();
    });
    channels.close(3);
  } catch (const Failure&) {
    std::abort();
  }
}

void read_as_area(dl::test::FakeDisk& disk, std::size_t size) {
  using namespace dl;
  for (ListingFormat format : {ListingFormat::Auto, ListingFormat::Plain, ListingFormat::Pcb,
                               ListingFormat::Bytes, ListingFormat::Descript}) {
    std::unique_ptr<host::BlockFile> file = disk.open('C', "DIR01", host::Access::Read);
    AreaListing listing(*file, "FILES.BBS", format);
    if (listing.format() == ListingFormat::Auto) std::abort();
    AreaListingEntry entry;
    int last_line = 0;
    while (listing.next(entry)) {
      if (entry.name.empty() || entry.line <= last_line) std::abort();
      if (static_cast<std::size_t>(entry.line) > size) std::abort();  // every line reads input
      if (entry.name.size() > ListingLines::kLongestLine) std::abort();
      last_line = entry.line;
      if (name_of_area_key(area_key(entry.name)) != entry.name) std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace dl;
  test::FakeDisk disk;
  disk.put('C', "DIR01", std::string(reinterpret_cast<const char*>(data), size));
  MemoryCatalogue store;
  store.store_entry(1, "A        B  ", "C");
  store.store_entry(2, "MODEM    DOC", "C");
  store.store_entry(3, "ZZZ         ", "C");
  for (LoneLineFeed lone : {LoneLineFeed::InLine, LoneLineFeed::EndsLine}) {
    read_as(disk, store, size, lone);
  }
  read_as_area(disk, size);
  return 0;
}
