#include "audit/lookup.h"

#include "base/failure.h"

namespace dl {
namespace {

CatalogueEntry entry_at(CatalogueStore& store, StepNumber step, int position) {
  return at(step, [&] { return store.read_entry(position); });
}

}  // namespace

LookupResult lookup(CatalogueStore& store, int count, const TextValue& key) {
  LookupResult result;  // step 720
  if (count == 0) return result;
  int low = 1;  // step 730
  int high = count;
  int middle_position = (high - low) / 2;                      // step 740
  while (high != low && high + 1 != low && high - 1 != low) {  // step 750
    CatalogueEntry probed = entry_at(store, 755, middle_position);
    Order order = compare(key, probed.key);
    if (order == Order::Equal) {  // step 770
      result = {true, middle_position, probed.drive};
      high = low;
    } else if (order == Order::Greater) {  // step 780
      low = middle_position;
      middle_position = (middle_position + high) / 2;
    } else {  // step 790
      high = middle_position;
      middle_position = (middle_position + low) / 2;
    }
  }
  if (!result.hit) {  // step 810
    CatalogueEntry probed = entry_at(store, 935, high);
    if (compare(probed.key, key) == Order::Equal) {
      result = {true, high, probed.drive};
    } else {
      probed = entry_at(store, 955, low);
      if (compare(probed.key, key) == Order::Equal) result = {true, low, probed.drive};
    }
  }
  return result;
}

}  // namespace dl
