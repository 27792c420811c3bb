// Steps 280-370: Shell's diminishing-gap insertion sort of entries 1 to N by
// key, gaps N\2, N\4, ..., 1. Equal keys are never exchanged by a comparison,
// but the sort is not stable; which of several equal entries the lookup meets
// depends on this exact order, so the gap sequence, the strict greater-than
// test and the walk back by the gap are part of the program's behaviour.
//   scan order K0, K1, K0, K0 => sorted: scan entries 1, 4, 3, 2
//
// The comparisons and exchanges are made on the entries in memory: each entry
// is read from the store once before the first comparison (steps 325, 328),
// and each entry that ends at another position is stored there once after the
// last (step 1362). The store ends as the sort in place would leave it; a
// failure of a read or a store is attributed to those steps. Entries are what
// the scan stores, a 12-byte FileKey and a one-letter drive. At most 32767
// entries, 16 bytes each, held for the sort alone.
#pragma once

#include "catalogue/catalogue_store.h"

namespace dl {

void sort_catalogue(CatalogueStore& store, int count);

}  // namespace dl
