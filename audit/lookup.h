// Steps 710-960: the search of the sorted catalogue for a listed key.
//
// The first probe is the half-width (HI - LO) \ 2 taken as a position, later
// probes are midpoints, and the last two bounds are probed HI first, then LO.
// Among several equal entries the position returned is the first one the
// probing meets. Bounds and midpoints are computed wide, so catalogues of up
// to 32767 entries cannot overflow them.
#pragma once

#include "base/text_value.h"
#include "catalogue/catalogue_store.h"

namespace dl {

struct LookupResult {
  bool hit = false;
  int position = 0;   // 0 when there is no hit
  TextValue drive{};  // the drive of the entry hit
};

// An empty catalogue holds no key: every lookup is a miss without a probe.
LookupResult lookup(CatalogueStore& store, int count, const TextValue& key);

}  // namespace dl
