/*
 * Searches the sorted catalogue by halving, each probe read from the store into one reused entry.
 * The loop narrows low and high until they are equal or adjacent; as a bound moves onto the probed
 * position, not past it, both survivors are compared last.
 */
#include "audit/lookup.h"

#include "base/failure.h"

namespace dl {
namespace {

// The probed entry is read into the same texts every time.
const TextValue& key_at(CatalogueStore& store, StepNumber step, int position,
                        CatalogueEntry& probed) {
  at(step, [&] { store.read_entry(position, probed); });
  return probed.key;
}

}  // namespace

LookupResult lookup(CatalogueStore& store, int count, const TextValue& key) {
  LookupResult result;  // step 720
  if (count == 0) return result;
  CatalogueEntry probed;
  int low = 1;  // step 730
  int high = count;
  // With 10 entries this is 4; with 1 or 2 it is 0, which is no position, but then the loop is
  // skipped.
  int middle_position = (high - low) / 2;                      // step 740
  while (high != low && high + 1 != low && high - 1 != low) {  // step 750
    Order order = compare(key, key_at(store, 755, middle_position, probed));
    if (order == Order::Equal) {  // step 770
      result = {true, middle_position, probed.drive};
      // Ends the loop; the hit also skips the compare of the bounds below.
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
    if (compare(key_at(store, 935, high, probed), key) == Order::Equal) {
      result = {true, high, probed.drive};
    } else if (compare(key_at(store, 955, low, probed), key) == Order::Equal) {
      result = {true, low, probed.drive};
    }
  }
  return result;
}

}  // namespace dl
