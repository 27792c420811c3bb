// Fuzzes the listing reader and the key builder: any bytes as a listing must
// end in lines, keys and lookups, never in a failure, a crash or a hang.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "audit/listing_key.h"
#include "audit/lookup.h"
#include "base/failure.h"
#include "catalogue/memory_catalogue.h"
#include "services/channels.h"
#include "support/fake_disk.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace dl;
  test::FakeDisk disk;
  disk.put('C', "DIR01", std::string(reinterpret_cast<const char*>(data), size));
  MemoryCatalogue store;
  store.store_entry(1, "A        B  ", "C");
  store.store_entry(2, "MODEM    DOC", "C");
  store.store_entry(3, "ZZZ         ", "C");
  try {
    Channels channels(disk, false, nullptr);
    channels.open(3, ChannelMode::Input, "C:DIR01");
    if (!channels.end_of_input(3)) channels.read_line(3);
    std::size_t lines = 0;
    while (!channels.end_of_input(3)) {
      TextValue line = channels.read_line(3);
      if (line.size() > 255) std::abort();
      if (++lines > size + 1) std::abort();  // every line consumes input
      if (!names_a_file(line)) continue;
      TextValue key = listing_key(line);
      LookupResult result = lookup(store, 3, key);
      if (!result.hit) continue;
      CatalogueEntry found;
      store.read_entry(result.position, found);
      if (found.key != key) std::abort();
    }
    channels.close(3);
  } catch (const Failure&) {
    std::abort();
  }
  return 0;
}
