// Steps 280-370: Shell's diminishing-gap insertion sort of entries 1 to N by
// key, gaps N\2, N\4, ..., 1. Equal keys are never exchanged by a comparison,
// but the sort is not stable; which of several equal entries the lookup meets
// depends on this exact order, so the gap sequence, the strict greater-than
// test and the walk back by the gap are part of the program's behaviour.
//   scan order K0, K1, K0, K0 => sorted: scan entries 1, 4, 3, 2
#pragma once

#include "catalogue/catalogue_store.h"

namespace dl {

void sort_catalogue(CatalogueStore& store, int count);

}  // namespace dl
