#include "audit/lookup.h"

#include "base/failure.h"

namespace dl {
namespace {

TextValue key_at(CatalogueStore& store, StepNumber step, int position) {
  TextValue key;
  at(step, [&] { key = store.read_entry(position).key; });
  return key;
}

}  // namespace

LookupResult lookup(CatalogueStore& store, int count, const TextValue& key) {
  LookupResult result;  // step 720
  if (count == 0) return result;
  int low = 1;  // step 730
  int high = count;
  int middle_position = (high - low) / 2;                      // step 740
  while (high != low && high + 1 != low && high - 1 != low) {  // step 750
    TextValue probed = key_at(store, 755, middle_position);
    Order order = compare(key, probed);
    if (order == Order::Equal) {  // step 770
      result = {true, middle_position};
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
    if (compare(key_at(store, 935, high), key) == Order::Equal) {
      result = {true, high};
    } else if (compare(key_at(store, 955, low), key) == Order::Equal) {
      result = {true, low};
    }
  }
  return result;
}

}  // namespace dl
